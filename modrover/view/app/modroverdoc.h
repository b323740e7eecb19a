#pragma once
// An open model with what its views share: the scene data for drawing and the picker.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "modeldoc.h"

class CChildFrame;
class KelModelPicker;
class KelSceneModel;

class CModroverDoc : public QObject {
    Q_OBJECT
public:
    CModroverDoc();
    ~CModroverDoc() override;

    // Reads the file; the model's messages go to `error` when it is refused.
    bool Open(const QString& path, QString& error);
    // Writes the model with one view record per view of every window, in window order.
    bool Save(const QString& path, QString& error);

    const QString& Path() const { return path_; }
    QString Title() const;
    KelModelDoc& Model() { return model_; }
    std::shared_ptr<const KelSceneModel> Scene() const { return scene_; }
    const KelModelPicker& Picker();

    QList<QPointer<CChildFrame>> frames;

signals:
    // Redraw every view (a document-wide change such as the grid or highlights).
    void Changed();

private:
    QString path_;
    KelModelDoc model_;
    std::shared_ptr<KelSceneModel> scene_;
    std::unique_ptr<KelModelPicker> picker_;
};
