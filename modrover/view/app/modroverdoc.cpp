/*
 * Reads and writes one model and makes the objects its views share: the scene when the file opens,
 * the picker at the first request. Messages the model gives while reading or writing are collected
 * and become the caller's error text. Saving first replaces the model's view records by the state
 * of the windows open now.
 */
#include "modroverdoc.h"

#include <QRect>

#include "childframe.h"
#include "kelscenemodel.h"
#include "kelviewparams.h"
#include "modelmessages.h"
#include "modelpick.h"
#include "modroverview.h"

CModroverDoc::CModroverDoc() = default;

CModroverDoc::~CModroverDoc() {
    // Both were made from model_, so they are let go before it is destroyed.
    picker_.reset();
    scene_.reset();
}

bool CModroverDoc::Open(const QString& path, QString& error) {
    KelRecordingMessages messages;
    KelMessagesGuard guard(messages);
    if (!model_.Open(path.toStdString())) {
        for (const std::string& m : messages.messages)
            error +=
                (error.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(m);
        if (error.isEmpty())
            error = QStringLiteral("Cannot open the file \"%1\".").arg(path);
        return false;
    }
    path_ = path;
    scene_ = std::make_shared<KelSceneModel>(model_);
    return true;
}

bool CModroverDoc::Save(const QString& path, QString& error) {
    // The list holds plain pointers, so clearing it alone would free nothing.
    for (KelViewParams* r : model_.viewRecords)
        delete r;
    model_.viewRecords.clear();
    for (const QPointer<CChildFrame>& frame : frames) {
        if (!frame)
            continue;
        // The window's rectangle in the MDI area, all zero when it is maximised.
        const QWidget* window = frame->parentWidget();
        // A null rectangle skips the four assignments below, so the record keeps the values it
        // already has.
        const QRect r = window != nullptr && !window->isMaximized() ? window->geometry() : QRect();
        for (CModroverView* view : frame->Views()) {
            auto* record = new KelViewParams;
            view->StoreRecord(*record);
            if (!r.isNull()) {
                record->left = r.left();
                record->top = r.top();
                // QRect::right() is one less than left plus width. Left 10 and width 100 are
                // stored as 110, not 109.
                record->right = r.left() + r.width();
                record->bottom = r.top() + r.height();
            }
            model_.viewRecords.push_back(record);
        }
    }
    KelRecordingMessages messages;
    KelMessagesGuard guard(messages);
    if (!model_.WriteModelFile(path.toStdString())) {
        error = messages.messages.empty()
                    ? QStringLiteral("Cannot write the file \"%1\".").arg(path)
                    : QString::fromStdString(messages.messages.front());
        return false;
    }
    // The document takes the new path only after a successful write, so a failed one leaves the
    // title as it was.
    path_ = path;
    return true;
}

QString CModroverDoc::Title() const {
    const int slash = path_.lastIndexOf('/');
    return slash >= 0 ? path_.mid(slash + 1) : path_;
}

const KelModelPicker& CModroverDoc::Picker() {
    if (!picker_)
        picker_ = std::make_unique<KelModelPicker>(model_);
    return *picker_;
}
