#include "platform/cp949.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {
namespace {

// One converter per thread and direction: an iconv_t keeps shift state and
// must not be used by two threads at once.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in`; for every input sequence that cannot be converted
    // `skip(in, left)` says how many bytes to pass over and a '?' is written
    // instead.
    template <class Skip>
    std::string Convert(const char* in, std::size_t size, Skip skip) {
        std::string out;
        if (!IsValid()) {
            // Without the system's converter (gconv modules missing) ASCII
            // still passes and everything else shows as '?', never as nothing.
            for (std::size_t i = 0; i < size;) {
                const auto c = static_cast<unsigned char>(in[i]);
                const std::size_t n = c < 0x80 ? 1 : skip(in + i, size - i);
                out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
                i += n;
            }
            return out;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[256];
        char* src = const_cast<char*>(in);
        std::size_t left = size;
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t rc = iconv(m_cd, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc != static_cast<std::size_t>(-1)) {
                continue;
            }
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ (unconvertible or invalid) or EINVAL (cut off at the end).
            const std::size_t n = errno == EINVAL ? left : skip(src, left);
            src += n;
            left -= n;
            out.push_back('?');
        }
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &dst, &room);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        return out;
    }

private:
    iconv_t m_cd;
};

Converter& Encoder() {
    thread_local Converter converter("CP949", "UTF-8");
    return converter;
}

Converter& Decoder() {
    thread_local Converter converter("UTF-8", "CP949");
    return converter;
}

// Skips one UTF-8 sequence (the input is QString's own UTF-8, so well formed).
std::size_t SkipUtf8(const char* p, std::size_t left) {
    const auto lead = static_cast<unsigned char>(*p);
    std::size_t n = 1;
    if (lead >= 0xF0) {
        n = 4;
    } else if (lead >= 0xE0) {
        n = 3;
    } else if (lead >= 0xC0) {
        n = 2;
    }
    return n < left ? n : left;
}

// Skips one bad CP949 character: a lead byte with an unusable trail byte
// takes both, unless the trail is ASCII, which starts the next character.
std::size_t SkipCp949(const char* p, std::size_t left) {
    const auto lead = static_cast<std::uint8_t>(p[0]);
    if (Cp949CharLength(lead) == 2 && left >= 2 && static_cast<std::uint8_t>(p[1]) >= 0x80) {
        return 2;
    }
    return 1;
}

}  // namespace

QByteArray ToCp949(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string out =
        Encoder().Convert(utf8.constData(), static_cast<std::size_t>(utf8.size()), SkipUtf8);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QString FromCp949(const QByteArray& bytes) {
    const std::string out =
        Decoder().Convert(bytes.constData(), static_cast<std::size_t>(bytes.size()), SkipCp949);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray ToCp949Limited(const QString& text, std::size_t maxBytes) {
    QByteArray bytes = ToCp949(text);
    if (static_cast<std::size_t>(bytes.size()) <= maxBytes) {
        return bytes;
    }
    // The encoder's output is well formed, so walking it by lead bytes finds
    // the character boundaries.
    std::size_t end = 0;
    while (end < static_cast<std::size_t>(bytes.size())) {
        const std::size_t next = end + Cp949CharLength(static_cast<std::uint8_t>(bytes[end]));
        if (next > maxBytes) {
            break;
        }
        end = next;
    }
    bytes.truncate(static_cast<qsizetype>(end));
    return bytes;
}

QString FromCp949Field(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0) {
        return QString();
    }
    const void* zero = std::memchr(data, 0, size);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data)
                        : size;
    return FromCp949(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)));
}

std::size_t ToCp949Field(const QString& text, std::uint8_t* data, std::size_t size,
                         bool terminated) {
    if (data == nullptr || size == 0) {
        return 0;
    }
    const std::size_t room = terminated ? size - 1 : size;
    const QByteArray bytes = ToCp949Limited(text, room);
    const auto n = static_cast<std::size_t>(bytes.size());
    std::memcpy(data, bytes.constData(), n);
    std::memset(data + n, 0, size - n);
    return n;
}

}  // namespace platform
