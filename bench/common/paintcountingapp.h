#pragma once
// An application that counts the finished paints of one watched widget, for benchmarks that time
// an event until the picture answering it has been painted.

#include <QApplication>
#include <QEvent>

class TPaintCountingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        const bool result = QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint && receiver == watched)
            ++paints;
        return result;
    }
    QObject* watched = nullptr;
    long paints = 0;
};
