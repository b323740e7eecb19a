#pragma once
// Mark-up coming into an open drawing from outside: an annotation ("_NOTES") file merged on
// opening, and KDW text pasted from the clipboard. Whatever the file or text names, what it
// brings lands on the drawing's mark-up layer, so that it is selectable and saved with the rest
// of the mark-up; the drawing keeps its own name, header records and locked layers.

#include <string>

class TKDWDrawing;
class TLayerDef;

// The annotation file of a drawing: the drawing path itself when it already names one
// ("_NOTES.kdw", any case), else ".kdw" replaced by "_NOTES.kdw", taking an existing file whose
// name differs only in letter case.
std::string NotesPathOf(const std::string& drawingPath);

// Reads the entities of an annotation file into the drawing, onto the mark-up layer. Only the
// file itself is read: a base drawing, logo or companion it names is not. The drawing's modified
// flag is cleared. False, with a message, when the file cannot be opened, has no KDW header or
// breaks off; entities read before a fault in the file stay.
bool MergeAnnotationFile(TKDWDrawing& drawing, TLayerDef& markup, const std::string& notesPath);

// Reads KDW text into the drawing as the new selection, moved onto the mark-up layer. Text that
// is not KDW is refused with the drawing's own message and pastes nothing (the selection is
// empty then). Returns the number of entities pasted.
int PasteMarkupText(TKDWDrawing& drawing, TLayerDef& markup, const std::string& text);

// The number of selected entities on the mark-up layer.
int SelectedMarkupCount(const TKDWDrawing& drawing, const TLayerDef& markup);
