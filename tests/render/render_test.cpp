// One render baseline test: exports a drawing to PNG with sheetex-cli and compares the picture
// with its baseline, pixel by pixel.
//
//   render_test --cli SHEETEX_CLI --drawing FILE --baseline PNG --output FOLDER
//               [--size WxH] [--mode 2|3|4] [--pixel-threshold N] [--tolerance PERCENT]
//
// A pixel differs when one of its channels differs from the baseline's by more than the pixel
// threshold (0 to 255); the test fails when more than the tolerance (a percentage of all pixels)
// differ, or the sizes differ. A failing test leaves NAME.png (what was drawn) and NAME.diff.png
// (differing pixels in red over a faded baseline) in the output folder. With the environment
// variable VIEWERS_UPDATE_BASELINES set, the drawn picture replaces the baseline instead.
// Exit status: 0 pass, 1 fail, 2 bad usage.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <cstdio>
#include <map>

namespace {

struct TOptions {
    QString cli, drawing, baseline, output;
    QString size = "800x600";
    QString mode = "3";
    int pixelThreshold = 48;
    double tolerance = 0.5;
};

bool Parse(const QStringList& args, TOptions& options) {
    std::map<QString, QString*> texts{
        {"--cli", &options.cli},           {"--drawing", &options.drawing},
        {"--baseline", &options.baseline}, {"--output", &options.output},
        {"--size", &options.size},         {"--mode", &options.mode}};
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        bool ok = true;
        if (auto found = texts.find(name); found != texts.end())
            *found->second = value;
        else if (name == "--pixel-threshold")
            options.pixelThreshold = value.toInt(&ok);
        else if (name == "--tolerance")
            options.tolerance = value.toDouble(&ok);
        else
            ok = false;
        if (!ok)
            return false;
    }
    return args.size() % 2 == 1 && !options.cli.isEmpty() && !options.drawing.isEmpty() &&
           !options.baseline.isEmpty() && !options.output.isEmpty();
}

int ChannelDifference(QRgb a, QRgb b) {
    const int dr = qAbs(qRed(a) - qRed(b));
    const int dg = qAbs(qGreen(a) - qGreen(b));
    const int db = qAbs(qBlue(a) - qBlue(b));
    return qMax(dr, qMax(dg, db));
}

// Differing pixels in red over the baseline faded to a fifth of its contrast.
QImage DifferenceImage(const QImage& actual, const QImage& baseline, int threshold) {
    QImage diff(baseline.size(), QImage::Format_RGB32);
    for (int y = 0; y < baseline.height(); ++y)
        for (int x = 0; x < baseline.width(); ++x) {
            const QRgb b = baseline.pixel(x, y);
            if (ChannelDifference(actual.pixel(x, y), b) > threshold) {
                diff.setPixel(x, y, qRgb(255, 0, 0));
            } else {
                const int grey = 204 + qGray(b) / 5;
                diff.setPixel(x, y, qRgb(grey, grey, grey));
            }
        }
    return diff;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TOptions options;
    if (!Parse(app.arguments(), options)) {
        std::fputs("usage: render_test --cli SHEETEX_CLI --drawing FILE --baseline PNG --output "
                   "FOLDER [--size WxH] [--mode 2|3|4] [--pixel-threshold N] "
                   "[--tolerance PERCENT]\n",
                   stderr);
        return 2;
    }
    QDir().mkpath(options.output);
    const QString name = QFileInfo(options.baseline).completeBaseName();
    const QString drawn = QDir(options.output).filePath(name + ".png");
    const QString diffPath = QDir(options.output).filePath(name + ".diff.png");
    QFile::remove(drawn);
    QFile::remove(diffPath);

    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedChannels);
    cli.start(options.cli,
              {"export", options.drawing, drawn, "--mode", options.mode, "--size", options.size});
    if (!cli.waitForFinished(120000) || cli.exitStatus() != QProcess::NormalExit ||
        cli.exitCode() != 0) {
        std::fprintf(stderr, "sheetex-cli export of %s failed\n", qPrintable(options.drawing));
        return 1;
    }
    const QImage actual = QImage(drawn).convertToFormat(QImage::Format_RGB32);
    if (actual.isNull()) {
        std::fprintf(stderr, "%s: not a readable PNG\n", qPrintable(drawn));
        return 1;
    }
    if (qEnvironmentVariableIsSet("VIEWERS_UPDATE_BASELINES")) {
        QFile::remove(options.baseline);
        if (!QFile::copy(drawn, options.baseline)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(options.baseline));
            return 1;
        }
        std::printf("baseline %s replaced\n", qPrintable(options.baseline));
        return 0;
    }
    const QImage baseline = QImage(options.baseline).convertToFormat(QImage::Format_RGB32);
    if (baseline.isNull()) {
        std::fprintf(stderr, "%s: no baseline; the picture drawn is %s\n",
                     qPrintable(options.baseline), qPrintable(drawn));
        return 1;
    }
    if (baseline.size() != actual.size()) {
        std::fprintf(stderr, "%s is %dx%d, the baseline %dx%d\n", qPrintable(drawn), actual.width(),
                     actual.height(), baseline.width(), baseline.height());
        return 1;
    }
    long long differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(baseline.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x)
            if (ChannelDifference(a[x], b[x]) > options.pixelThreshold)
                ++differing;
    }
    const double percent = 100.0 * double(differing) / double(actual.width() * actual.height());
    std::printf("%s: %lld pixels (%.3f %%) differ by more than %d; tolerance %.3f %%\n",
                qPrintable(name), differing, percent, options.pixelThreshold, options.tolerance);
    if (percent <= options.tolerance) {
        QFile::remove(drawn);
        return 0;
    }
    DifferenceImage(actual, baseline, options.pixelThreshold).save(diffPath);
    std::fprintf(stderr, "drawn: %s\ndifference: %s\n", qPrintable(drawn), qPrintable(diffPath));
    return 1;
}
