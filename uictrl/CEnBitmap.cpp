/*
 * Decodes a picture from a file or a Qt resource and flattens it onto a solid colour. Both loaders
 * gather the encoded bytes, pass them through LoadFromBuffer and hand the result to Attach, which
 * alone sets m_bitmap. An object can be filled once: when it already holds a bitmap, further loads
 * return false and leave it as it was.
 */
#include "uictrl/CEnBitmap.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cstring>

namespace {

QString ResourcePath(const QString& name, const QString& type) {
    return QStringLiteral(":/%1/%2.png").arg(type, name);
}

}  // namespace

bool CEnBitmap::LoadImageA(const QString& path, platform::COLORREF background) {
    if (!m_bitmap.isNull()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QImage picture = LoadFromBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                          static_cast<int>(bytes.size()));
    return Attach(picture, background);
}

bool CEnBitmap::LoadImageA(unsigned resourceId, const QString& type,
                           platform::COLORREF background) {
    if (!m_bitmap.isNull()) {
        return false;
    }
    const QString name = QString::number(resourceId);
    int length = 0;
    // The first call only asks for the size, which the second needs for its buffer. An empty
    // resource counts as a failure.
    if (!GetResource(name, type, nullptr, length) || length <= 0) {
        return false;
    }
    QByteArray bytes(length, '\0');
    if (!GetResource(name, type, reinterpret_cast<unsigned char*>(bytes.data()), length)) {
        return false;
    }
    return Attach(LoadFromBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), length),
                  background);
}

// Returns a null image for missing, empty or undecodable data, which Attach then rejects. The
// format is detected from the content, since the reader is given no name or format.
QImage CEnBitmap::LoadFromBuffer(const unsigned char* data, int length) {
    if (data == nullptr || length <= 0) {
        return {};
    }
    QByteArray bytes(reinterpret_cast<const char*>(data), length);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

bool CEnBitmap::GetResource(const QString& name, const QString& type, unsigned char* buffer,
                            int& length) {
    QFile file(ResourcePath(name, type));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    // The size is handed back as an int, so anything above its maximum is refused before the cast.
    if (size > 0x7FFFFFFF) {
        return false;
    }
    if (buffer == nullptr) {
        length = static_cast<int>(size);
        return true;
    }
    if (length < size) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // On return length holds the bytes copied, which may be fewer than the buffer's capacity.
    length = static_cast<int>(bytes.size());
    return true;
}

bool CEnBitmap::Attach(const QImage& picture, platform::COLORREF background) {
    if (!m_bitmap.isNull() || picture.isNull()) {
        return false;
    }
    // This format has no alpha, so transparent parts must be blended with the fill here. With
    // 0xFFFFFFFF they come out white.
    QImage bitmap(picture.size(), QImage::Format_RGB32);
    if (background != 0xFFFFFFFFu) {
        bitmap.fill(platform::ColorrefToQColor(background));
    } else {
        bitmap.fill(Qt::white);
    }
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture);
    // Painting has to end before m_bitmap starts sharing the image's data.
    painter.end();
    m_bitmap = bitmap;
    return true;
}
