#pragma once

#include <QString>

typedef struct _GError GError;

// Pieces of log lines, which are English whatever the desktop's language:
// Qt sets the process locale from the desktop, and the C library's and
// GLib's own texts follow it. What the user reads keeps their language
// (SystemErrorText); these are only for the log.
namespace LogText {

// "No space left on device (ENOSPC)": the C library's English text and the
// error's name, for any process locale.
QString systemError(int code);

// "g-io-error-quark 15 not-supported": GLib words its messages in the
// desktop's language when it makes them, so the log names the error by its
// domain and code (and, for GIO's own errors, the code's name).
QString glibError(const GError* error);

// What dlerror() holds, in the C library's English: the dynamic loader
// words it in the process locale when it is asked for. Empty when there is
// none. Takes the text, as dlerror() does.
QString loaderError();

// "1 item", "2 items": `n` with the word in the number it takes.
QString count(qint64 n, const char* one, const char* many);

} // namespace LogText
