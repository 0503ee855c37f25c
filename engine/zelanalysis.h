#pragma once

// The classifier of index-page lines, the one export of the engine library (engine.so).

// The library is built with hidden visibility; this marks its one export.
#if defined(_WIN32)
#define ZEL_EXPORT __attribute__((dllexport))
#else
#define ZEL_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
// What ZelAnalysis found in a line; the values are its results.
enum class LineKind : int {
  None = 0,     // nothing of interest
  Heading = 1,  // a date heading; the text is a date key such as 200205-221504
  Source = 2,   // the name of the site an entry comes from
  Title = 3,    // an article title, lower-cased
  Url = 4,      // the address of an article
};

extern "C" {
#endif

// Classifies one line of an index page and extracts the text that matters in it.
//
// `line` is one line of the page without its line break: a NUL-terminated string of code page
// 932 (Shift-JIS) bytes, of any length. It belongs to the caller and is only read.
// `out` is the caller's buffer of at least 1024 bytes. It receives the extracted text and a
// terminating NUL; the text is empty for result 0. A text longer than 1023 bytes is cut to at
// most 1023 bytes at a character boundary, so nothing is written past out[1023]. The engine
// keeps no pointer to either argument and allocates nothing the caller must free.
//
// Result:
//   0  none:    the line carries nothing of interest; `out` is "".
//   1  heading: `out` is the text between <h1> and </h1>, lower-cased and without full-width
//               spaces; normally a date key YYYYMM-DDhhmm.
//   2  source:  `out` is the name of the site the following entries come from (empty for an
//               empty line).
//   3  title:   `out` is an article title, lower-cased, without <br> and full-width spaces.
//   4  URL:     `out` is the address of an article, beginning with "http://".
//
// The function keeps no state between calls and may be called from several threads at once.
ZEL_EXPORT int ZelAnalysis(const char* line, char* out);

#ifdef __cplusplus
}
#endif
