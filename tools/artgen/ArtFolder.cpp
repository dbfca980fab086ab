/*
 * Prepares a Qt run that needs no display, then turns saved pictures into a resource list.
 * Offscreen runs inside the constructor's initialiser list, so the platform is chosen before
 * QGuiApplication is built. Save adds one entry to m_qrc for each picture written, and WriteQrc
 * appends the closing tags, so it belongs after the last Save.
 */
#include "ArtFolder.h"
#include "tools/toolargs/ToolArgs.h"

#include <QFile>

#include <cstdio>

// Fills m_nStatus through the pointer, which works because that member is declared, and so
// initialised, ahead of m_app. The caller's argc goes back by reference because QGuiApplication
// keeps that reference.
int& ArtFolder::Offscreen(int& argc, char** argv, const char* program, int* status) {
    // --help and unknown options end the program before anything is drawn.
    const QByteArray usage = QByteArray("usage: ") + program +
                             " <output folder>\nDraws pictures into the folder, with "
                             "their resource list.\n";
    *status = toolargs::Check(argc, argv, {}, usage.constData());
    // The pictures are drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return argc;
}

ArtFolder::ArtFolder(int& argc, char** argv, const char* program, const char* prefix)
    : m_app(Offscreen(argc, argv, program, &m_nStatus), argv), m_program(program) {
    if (m_nStatus >= 0) {
        m_bEnded = true;
        return;
    }
    m_nStatus = 0;
    // QGuiApplication has already taken its own options out of argc, so 2 means the program name
    // and one folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", program);
        m_nStatus = 2;
        m_bEnded = true;
        return;
    }
    m_out = QDir(QString::fromLocal8Bit(argv[1]));
    if (!m_out.exists() && !QDir().mkpath(m_out.path())) {
        std::fprintf(stderr, "%s: cannot make %s\n", program, argv[1]);
        m_nStatus = 1;
        m_bEnded = true;
        return;
    }
    m_qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"%1\">\n")
                .arg(QString::fromLatin1(prefix));
}

bool ArtFolder::Save(const QImage& img, const QString& name) {
    if (!img.save(m_out.filePath(name), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", m_program, qPrintable(name));
        return false;
    }
    m_qrc += QStringLiteral("  <file>%1</file>\n").arg(name);
    ++m_nCount;
    return true;
}

bool ArtFolder::WriteQrc(const QString& fileName) {
    QFile f(m_out.filePath(fileName));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: cannot write %s\n", m_program, qPrintable(fileName));
        return false;
    }
    f.write((m_qrc + QStringLiteral("</qresource>\n</RCC>\n")).toUtf8());
    return true;
}
