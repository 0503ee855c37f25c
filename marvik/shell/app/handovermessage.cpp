/*
 * Turns a hand-over message into one framed byte string and back. Encode joins the NUL-ended
 * fields and puts their byte count in front; Decode checks that count, splits the payload and
 * judges magic and token before it writes to the caller's message. Nothing is kept between calls,
 * so a reader passes all bytes gathered so far again after kIncomplete.
 */
#include "marvik/shell/app/handovermessage.h"

#include <QStringDecoder>
#include <QtEndian>

namespace {

constexpr int kLengthBytes = 4;

// The NUL-ended fields of `payload`, or false when it does not end with a NUL or a field is
// not UTF-8.
bool SplitFields(const QByteArray& payload, QStringList& fields) {
  // The closing NUL ensures that each indexOf below finds an end, so `end` is never -1.
  if (payload.isEmpty() || !payload.endsWith('\0')) return false;
  qsizetype start = 0;
  while (start < payload.size()) {
    const qsizetype end = payload.indexOf('\0', start);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString field = utf8(QByteArrayView(payload).sliced(start, end - start));
    if (utf8.hasError()) return false;
    fields.append(field);
    start = end + 1;
  }
  return true;
}

}  // namespace

bool CHandOverMessage::IsValidToken(const QString& token) {
  // size() counts UTF-16 units, which equal bytes here because the loop lets only ASCII through.
  // An empty token passes.
  if (token.size() > kMaxTokenBytes) return false;
  for (const QChar c : token) {
    if (c.unicode() < 0x21 || c.unicode() > 0x7e) return false;
  }
  return true;
}

QByteArray CHandOverMessage::Encode() const {
  QByteArray payload(kMagic);
  payload.append('\0');
  payload.append(activationToken.toUtf8()).append('\0');
  for (const QString& item : items) payload.append(item.toUtf8()).append('\0');
  if (payload.size() > kMaxPayloadBytes) return {};
  QByteArray frame(kLengthBytes, '\0');
  qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
  return frame + payload;
}

CHandOverMessage::Parse CHandOverMessage::Decode(const QByteArray& received, CHandOverMessage& message) {
  if (received.size() < kLengthBytes) return Parse::kIncomplete;
  const quint32 length = qFromBigEndian<quint32>(received.constData());
  if (length > static_cast<quint32>(kMaxPayloadBytes)) return Parse::kInvalid;
  // With no token and no items the payload is 13 + 1 + 1 = 15 bytes, so the whole frame is 19.
  const qsizetype whole = kLengthBytes + static_cast<qsizetype>(length);
  if (received.size() < whole) return Parse::kIncomplete;
  if (received.size() > whole) return Parse::kInvalid;  // the sender sends one message only
  QStringList fields;
  if (!SplitFields(received.sliced(kLengthBytes), fields) || fields.size() < 2) return Parse::kInvalid;
  if (fields[0] != QLatin1String(kMagic)) return Parse::kInvalid;
  if (!IsValidToken(fields[1])) return Parse::kInvalid;
  message.activationToken = fields[1];
  message.items = fields.mid(2);
  // Empty arguments travel as empty fields and are dropped here.
  message.items.removeAll(QString());
  return Parse::kComplete;
}
