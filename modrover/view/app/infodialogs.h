#pragma once
// The information dialogs of Enquire: one read-only field per value of the body, and "OK".
// Each field's object name is its label, so that tests and tools can read it.

#include <QDialog>
#include <memory>

#include "kellength.h"

class KelGLBody;
class QFormLayout;

class CInfoDialog : public QDialog {
    Q_OBJECT
public:
    CInfoDialog(const QString& caption, QWidget* parent);
    // The text of a field by its label ("Mark", "Stocksize", ...); for a list, its lines joined
    // by line feeds.
    QString Field(const QString& label) const;

protected:
    void AddField(const QString& label, const QString& text);
    void AddList(const QString& label, const QStringList& lines);

private:
    QFormLayout* form_;
};

class CMemberDialog : public CInfoDialog {
    Q_OBJECT
public:
    CMemberDialog(const KelGLBody& member, QWidget* parent = nullptr);
};

class CCleatDialog : public CInfoDialog {
    Q_OBJECT
public:
    CCleatDialog(const KelGLBody& cleat, QWidget* parent = nullptr);
};

class CPlateDialog : public CInfoDialog {
    Q_OBJECT
public:
    CPlateDialog(const KelGLBody& plate, const KelLengthUnits& units, QWidget* parent = nullptr);
};

class CBoltDialog : public CInfoDialog {
    Q_OBJECT
public:
    CBoltDialog(const KelGLBody& bolts, const KelLengthUnits& units, QWidget* parent = nullptr);
};

class CWeldDialog : public CInfoDialog {
    Q_OBJECT
public:
    CWeldDialog(const KelGLBody& weld, const KelLengthUnits& units, QWidget* parent = nullptr);
};

// The dialog of the body's kind (a member or curved member, cleat, plate, bolt group or weld);
// null for any other body.
std::unique_ptr<CInfoDialog> KelMakeInfoDialog(const KelGLBody& body, const KelLengthUnits& units,
                                               QWidget* parent);
