#pragma once

// The encodings a profile file may come in. A new file is UTF-8 without a
// byte-order mark; a file written on Windows may be UTF-16 with a mark, or
// Windows-1251 (the Russian ANSI code page) when it is not valid UTF-8.

#include <string>
#include <string_view>

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1251 };

namespace TextCodec {

// The encoding of a file's bytes: by its byte-order mark, else UTF-8 when the
// bytes are valid UTF-8 (the empty file too), else Windows-1251.
TextEncoding Detect(std::string_view bytes);

// The byte-order mark that a file in `encoding` starts with (may be empty).
std::string_view Preamble(TextEncoding encoding);

// `bytes` (without the preamble) as UTF-8. Never fails: what cannot be
// decoded becomes U+FFFD.
std::string Decode(std::string_view bytes, TextEncoding encoding);

// UTF-8 `text` in `encoding` (without the preamble). A character that
// Windows-1251 cannot hold becomes "?", as Windows stores it.
std::string Encode(std::string_view text, TextEncoding encoding);

bool IsValidUtf8(std::string_view bytes);

} // namespace TextCodec
