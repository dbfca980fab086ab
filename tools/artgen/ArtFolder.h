// One run of an art program: drawing offscreen, the output folder from its
// one argument, and each picture saved there and listed in the folder's
// resource file.
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

class ArtFolder {
public:
    // program: the name in messages; prefix: the resource prefix ("/bmp").
    ArtFolder(int& argc, char** argv, const char* program, const char* prefix);

    // True when the program ends at once (after --help, a usage error or a
    // folder that cannot be made), with Status() as its exit code (0, 2, 1).
    bool Ended() const { return m_bEnded; }
    int Status() const { return m_nStatus; }
    const QDir& Dir() const { return m_out; }
    int Count() const { return m_nCount; }

    // Writes the picture as PNG and lists it; false (with a message) when it
    // cannot be written.
    bool Save(const QImage& img, const QString& name);
    // Closes the list and writes it as fileName in the folder.
    bool WriteQrc(const QString& fileName);

private:
    static int& Offscreen(int& argc, char** argv, const char* program, int* status);

    // Before the application: set while its arguments are checked.
    int m_nStatus = -1;
    QGuiApplication m_app;
    const char* m_program;
    QDir m_out;
    QString m_qrc;
    int m_nCount = 0;
    bool m_bEnded = false;
};
