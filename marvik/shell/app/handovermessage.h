#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a later start on a data folder sends to the program already running there, and how it
// travels: a 4-byte big-endian length, then that many bytes: kMagic, the activation token the
// desktop gave the later start (may be empty) and each command-line item, every one UTF-8 and
// ended by a NUL (which no argument can hold). The running program answers with kAcknowledgement
// once it has the whole message.
struct CHandOverMessage {
  static constexpr int kMaxPayloadBytes = 256 * 1024;
  static constexpr int kMaxTokenBytes = 256;
  static constexpr char kAcknowledgement = 'K';
  static constexpr const char* kMagic = "marvik-open 1";

  // The token lets the running program's window come to the front on desktops that allow that
  // only to the program the user started (Wayland's XDG_ACTIVATION_TOKEN).
  QString activationToken;
  QStringList items;

  enum class Parse { kIncomplete, kComplete, kInvalid };

  // Whether `token` may travel: at most kMaxTokenBytes printable ASCII characters.
  static bool IsValidToken(const QString& token);

  // The framed message, or an empty array when it would exceed kMaxPayloadBytes.
  QByteArray Encode() const;
  // Reads a message from the start of `received` (bytes from an untrusted peer). kIncomplete:
  // more bytes must come (a frame that announces more than kMaxPayloadBytes is kInvalid at
  // once); kInvalid: not such a message, or bytes after it; kComplete: `message` holds it.
  static Parse Decode(const QByteArray& received, CHandOverMessage& message);
};
