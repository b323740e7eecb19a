/*
 * Both read paths let the drawing's own parser add entities and layers, then correct the result:
 * new entities are pointed at the mark-up layer and new layers are locked. A merge recognises what
 * is new by counts taken before the read, a paste by the selection it leaves. Reading is raised
 * only around the parser call, then put back to its earlier value.
 */
#include "markupfiles.h"

#include "drawkdw.h"
#include "kdwformat.h"
#include "messages.h"
#include "stringutils.h"
#include "winpath.h"

namespace {

// Layers a read brought are locked like the drawing's own: only mark-up can be selected.
void LockNewLayers(TKDWDrawing& drawing, const TLayerDef& markup, int layersBefore) {
    // Starting at the old count leaves earlier locks alone: with 5 layers before and 7 now, only
    // indexes 5 and 6 are visited.
    for (int i = layersBefore; i < drawing.Layers.Count(); ++i)
        if (drawing.Layers[i] != &markup)
            drawing.Layers[i]->Locked = true;
}

} // namespace

std::string NotesPathOf(const std::string& drawingPath) {
    if (PosNoCase("_NOTES.kdw", drawingPath) > 0)
        return drawingPath;
    return CompanionPath(drawingPath, "_NOTES.kdw");
}

bool MergeAnnotationFile(TKDWDrawing& drawing, TLayerDef& markup, const std::string& notesPath) {
    const auto found = FindFile(notesPath);
    TKdwLineReader file;
    if (!found || !drawing.HasKdwHeader(*found) || !file.OpenFile(*found)) {
        Messages().Message("Cannot load file \"" + notesPath + "\"", "");
        return false;
    }
    // The drawing keeps what identifies it; the file only adds entities.
    const std::string name = drawing.Name;
    const auto records = drawing.HeaderRecords;
    const int entitiesBefore = drawing.EntityCount();
    const int layersBefore = drawing.Layers.Count();
    const bool reading = drawing.Reading;
    drawing.Reading = true;
    const bool read = drawing.ReadKdwPart(file);
    drawing.Reading = reading;
    drawing.Name = name;
    drawing.HeaderRecords = records;
    int index = 0;
    // Relies on the read appending at the end: with 10 entities before, the eleventh is the first
    // one moved. This also runs after a failed read, so partial results land on the mark-up layer
    // too.
    for (TDrawObj* entity : drawing.Entities)
        if (index++ >= entitiesBefore)
            entity->Layer = &markup;
    LockNewLayers(drawing, markup, layersBefore);
    drawing.ClearSelection();
    drawing.Modified = false;
    return read;
}

int PasteMarkupText(TKDWDrawing& drawing, TLayerDef& markup, const std::string& text) {
    const int layersBefore = drawing.Layers.Count();
    const bool reading = drawing.Reading;
    const bool modified = drawing.Modified;
    drawing.Reading = true;
    // Cleared first, so a refused paste counts 0 and the previously selected entities are not
    // moved to the mark-up layer.
    drawing.ClearSelection();
    drawing.PasteFromText(text);
    drawing.Reading = reading;
    for (TDrawObj* entity : drawing.Selection)
        entity->Layer = &markup;
    LockNewLayers(drawing, markup, layersBefore);
    // Text that gave nothing leaves nothing to save.
    if (drawing.SelectionCount() == 0)
        drawing.Modified = modified;
    return drawing.SelectionCount();
}

int SelectedMarkupCount(const TKDWDrawing& drawing, const TLayerDef& markup) {
    int count = 0;
    for (const TDrawObj* entity : drawing.Selection)
        if (entity->Layer == &markup)
            ++count;
    return count;
}
