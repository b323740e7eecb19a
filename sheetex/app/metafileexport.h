#pragma once
// File > Export to Metafile: the active drawing, or its selection, as an enhanced or Windows
// metafile.

#include <QString>

#include <string>

class TChildForm;
class TMetaView;

// The file types of the export dialog (Qt's filter form).
QString MetafileFilter();

// The primary screen's size in pixels and millimetres becomes the metafile's reference device.
void UseScreenMetrics(TMetaView& view);

// Exports the window's drawing (the screen is the reference device); "Nothing to Draw !" for
// an empty box, an error box when the file cannot be written. False when nothing was written.
bool ExportDrawingMetafile(TChildForm& window, const std::string& path);
