// A bitmap loaded from a picture file or a picture resource, laid on a
// background colour (0xFFFFFFFF: none). Every failure returns false and
// keeps no partial bitmap.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/colorref.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class UTRIX_API CEnBitmap {
public:
    CEnBitmap() = default;
    virtual ~CEnBitmap() = default;

    bool LoadImageA(const QString& path, platform::COLORREF background = 0xFFFFFFFFu);
    // A numbered picture of the resources (":/bmp/<id>.png" by default type).
    bool LoadImageA(unsigned resourceId, const QString& type = QStringLiteral("bmp"),
                    platform::COLORREF background = 0xFFFFFFFFu);

    static QImage LoadFromBuffer(const unsigned char* data, int length);
    // Without a buffer gives the resource's size in length; with one copies
    // the bytes when the buffer is at least that large.
    static bool GetResource(const QString& name, const QString& type, unsigned char* buffer,
                            int& length);

    bool IsNull() const { return m_bitmap.isNull(); }
    const QImage& Image() const { return m_bitmap; }

protected:
    bool Attach(const QImage& picture, platform::COLORREF background);

private:
    QImage m_bitmap;
};
