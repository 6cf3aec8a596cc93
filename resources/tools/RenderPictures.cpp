// Renders the window's SVG picture sources to the PNG pictures the program loads by name, at
// single and double density, and writes the resource list that compiles them in.
//
//   clipharbor_render_pictures OUTPUT_DIR SOURCE.svg...
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// The SVG is drawn afresh at each size, so the double-density picture is not an enlarged copy. An
// empty size makes a null image, whose save fails and so returns false.
bool render(QSvgRenderer &renderer, const QSize &size, const QString &path) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char *argv[]) {
    // Qt picks its platform plugin when the application object is built, so this must come first;
    // with it no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SOURCE.svg...\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;

    QFile qrc(out.filePath(QStringLiteral("pictures.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return 1;
    QTextStream list(&qrc);
    list << "<RCC>\n  <qresource prefix=\"/pictures\">\n";
    for (int i = 2; i < argc; ++i) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        QSvgRenderer renderer(source);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "not a picture: %s\n", argv[i]);
            return 1;
        }
        const QString stem = QFileInfo(source).completeBaseName();
        const QSize size = renderer.defaultSize();
        const QString one = stem + QStringLiteral(".png");
        const QString two = stem + QStringLiteral("@2x.png");
        if (!render(renderer, size, out.filePath(one)) ||
            !render(renderer, size * 2, out.filePath(two)))
            return 1;
        // The names are relative to the list, which lies in the same directory.
        list << "    <file>" << one << "</file>\n    <file>" << two << "</file>\n";
    }
    list << "  </qresource>\n</RCC>\n";
    return 0;
}
