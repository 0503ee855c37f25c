// The hand-over of a later start's command line: the message and its limits, the listener over a
// real local socket, and what the running program opens of what it is handed.
#include "marvik/shell/app/application.h"
#include "marvik/shell/app/handoveraddress.h"
#include "marvik/shell/app/handoverclient.h"
#include "marvik/shell/app/handovermessage.h"
#include "marvik/shell/app/handoverserver.h"
#include "marvik/shell/frame/mainframe.h"
#include "tests/shell/guitestsupport.h"
#include "tests/support/tempdir.h"

#include <QFile>
#include <QLocalSocket>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

namespace {

// Puts a four-byte big-endian length before the payload; the length does not count itself. An
// 18-byte payload starts with 00 00 00 12.
QByteArray Frame(const QByteArray& payload) {
  QByteArray frame(4, '\0');
  qToBigEndian(static_cast<quint32>(payload.size()), frame.data());
  return frame + payload;
}

// Ends each field with a zero byte, the last one included. {"a", ""} becomes 'a', 0, 0, and an
// empty list gives an empty payload. Building this by hand lets the tests make messages that
// Encode would not.
QByteArray Fields(std::initializer_list<QByteArray> fields) {
  QByteArray payload;
  for (const QByteArray& field : fields) payload.append(field).append('\0');
  return payload;
}

// Points XDG_RUNTIME_DIR at a private folder of its own for its lifetime.
class CScopedRuntimeDir final {
 public:
  // The old value is saved before the body overwrites it. Tests declare this object ahead of the
  // server, so the folder outlives the listener in it.
  CScopedRuntimeDir() : m_previous(qgetenv("XDG_RUNTIME_DIR")) {
    ::chmod(m_dir.Path().c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_dir.Path()));
  }
  ~CScopedRuntimeDir() { qputenv("XDG_RUNTIME_DIR", m_previous); }
  const std::string& Path() const { return m_dir.Path(); }

 private:
  marvik::test::CTempDir m_dir;
  QByteArray m_previous;
};

// Sends `bytes` on a raw connection to `name` and waits until the listener closes it; what it
// answered before that.
QByteArray AnswerTo(const QString& name, const QByteArray& bytes) {
  QLocalSocket socket;
  socket.connectToServer(name);
  // A distinct text keeps a failed connection from passing for a listener that answered nothing.
  if (!WaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5000)) return "not connected";
  socket.write(bytes);
  QByteArray answer;
  WaitFor(
      [&] {
        // Reading happens inside the condition so that bytes arriving before the close are
        // gathered as they come. The wait is longer than the listener's own connection timeout,
        // which has to run out first when a message is never finished.
        answer += socket.readAll();
        return socket.state() == QLocalSocket::UnconnectedState;
      },
      CHandOverServer::kConnectionTimeoutMs + 2000);
  return answer + socket.readAll();
}

}  // namespace

// Qt Test runs these private slots in turn; one whose name ends in _data supplies the rows for its
// namesake, which then runs once per row.
class HandOverTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void messageRoundTrip();
  void damagedOrOversizedMessagesAreRefused_data();
  void damagedOrOversizedMessagesAreRefused();
  void listenerReplacesAStaleSocketAndTakesAMessage();
  void listenerDropsWhatIsNoMessage_data();
  void listenerDropsWhatIsNoMessage();
  void socketNameFollowsTheFolderNotItsSpelling();
  void handedOverItemsOpenAsTheCommandLineWould();
  void emptyHandOverOpensOneNewTab();
};

void HandOverTest::messageRoundTrip() {
  CHandOverMessage sent;
  sent.activationToken = QStringLiteral("token-1_2.3");
  // The line break and the non-ASCII letter must survive: fields end at a zero byte, so a newline
  // is ordinary content.
  sent.items = {QStringLiteral("https://host/ä?q=1"), QStringLiteral("/tmp/a page\nwith a line.html")};
  CHandOverMessage got;
  QCOMPARE(CHandOverMessage::Decode(sent.Encode(), got), CHandOverMessage::Parse::kComplete);
  QCOMPARE(got.activationToken, sent.activationToken);
  QCOMPARE(got.items, sent.items);
  // A command line beyond the limit is not encoded at all.
  sent.items = {QString(CHandOverMessage::kMaxPayloadBytes, QLatin1Char('a'))};
  // The item alone already fills the payload limit, so the magic and the field ends push it over.
  QVERIFY(sent.Encode().isEmpty());
}

void HandOverTest::damagedOrOversizedMessagesAreRefused_data() {
  QTest::addColumn<QByteArray>("received");
  QTest::addColumn<int>("parse");
  // The expected result travels as an int, which a test data column takes without registering the
  // enum with Qt.
  const int incomplete = static_cast<int>(CHandOverMessage::Parse::kIncomplete);
  const int invalid = static_cast<int>(CHandOverMessage::Parse::kInvalid);
  // The well-formed message from which the truncated and the overlong rows are made.
  const QByteArray good = Frame(Fields({CHandOverMessage::kMagic, "", "http://host/"}));
  QTest::newRow("length only in part") << QByteArray(2, '\0') << incomplete;
  // Only the closing zero byte is missing, so the announced length is one more than what has
  // arrived.
  QTest::newRow("payload only in part") << good.left(good.size() - 1) << incomplete;
  QByteArray huge(4, '\0');
  // Four bytes of length and no payload: the size must be refused on the announcement alone,
  // without waiting for the rest.
  qToBigEndian(static_cast<quint32>(CHandOverMessage::kMaxPayloadBytes + 1), huge.data());
  QTest::newRow("announces more than the limit") << huge << invalid;
  QTest::newRow("bytes after the message") << good + "x" << invalid;
  QTest::newRow("other magic") << Frame(Fields({"other 1", "", "http://host/"})) << invalid;
  QTest::newRow("no magic at all") << Frame(Fields({})) << invalid;
  // The magic by itself is not enough; the token field must be there even when it is empty.
  QTest::newRow("no token field") << Frame(Fields({CHandOverMessage::kMagic})) << invalid;
  // The address is appended after Fields has run, so it lacks its zero byte while the length
  // prefix is still right.
  QTest::newRow("last field not ended") << Frame(Fields({CHandOverMessage::kMagic, ""}) + "http://host/") << invalid;
  // The bytes ff and fe never occur in UTF-8.
  QTest::newRow("not UTF-8") << Frame(Fields({CHandOverMessage::kMagic, "", "/tmp/\xff\xfe"})) << invalid;
  QTest::newRow("token with a space") << Frame(Fields({CHandOverMessage::kMagic, "a b"})) << invalid;
  QTest::newRow("token too long")
      << Frame(Fields({CHandOverMessage::kMagic, QByteArray(CHandOverMessage::kMaxTokenBytes + 1, 'a')})) << invalid;
}

void HandOverTest::damagedOrOversizedMessagesAreRefused() {
  QFETCH(QByteArray, received);
  QFETCH(int, parse);
  CHandOverMessage message;
  QCOMPARE(static_cast<int>(CHandOverMessage::Decode(received, message)), parse);
}

void HandOverTest::listenerReplacesAStaleSocketAndTakesAMessage() {
  const CScopedRuntimeDir runtime;
  const marvik::test::CTempDir folder;
  // The first name is the one inside the runtime folder, which the check below confirms before a
  // file is put there.
  const QString name = HandOverSocketNames(folder.Path()).first();
  QVERIFY2(name.startsWith(QString::fromStdString(runtime.Path())), qPrintable(name));
  // An ordinary file takes the place of the leftover socket; Listen has to succeed although the
  // path is occupied.
  QFile stale(name);  // what a killed program leaves where it listened
  QVERIFY(stale.open(QIODevice::WriteOnly));
  stale.close();

  CHandOverServer server;
  QVERIFY2(server.Listen(folder.Path()), qPrintable(server.Problem()));
  QSignalSpy received(&server, &CHandOverServer::Received);
  CHandOverMessage message;
  message.items = {QStringLiteral("http://host/page"), QStringLiteral("/tmp/file.html")};
  // -1 means the sender has not finished. It is atomic because the sender thread writes it while
  // this one polls.
  std::atomic<int> delivered{-1};
  // The later start blocks while it sends: it runs on a thread of its own here.
  std::thread sender([&] { delivered = SendHandOver(HandOverSocketNames(folder.Path()), message.Encode(), QDeadlineTimer(10000)); });
  // The listener lives on this thread and answers only while events run, so joining at once would
  // leave the sender waiting for its reply. The 15 seconds exceed the sender's own 10-second
  // deadline.
  const bool answered = WaitFor([&] { return delivered >= 0; }, 15000);
  // Joined before any check, because a failing QVERIFY returns from the function and destroying a
  // thread still joinable ends the process.
  sender.join();
  QVERIFY(answered);
  QCOMPARE(delivered.load(), 1);
  QVERIFY(WaitFor([&] { return received.size() == 1; }));
  QCOMPARE(received.first().first().value<CHandOverMessage>().items, message.items);
}

void HandOverTest::listenerDropsWhatIsNoMessage_data() {
  QTest::addColumn<QByteArray>("sent");
  QByteArray huge(4, '\0');
  qToBigEndian(static_cast<quint32>(CHandOverMessage::kMaxPayloadBytes + 1), huge.data());
  QTest::newRow("more than the limit announced") << huge;
  // The length prefix is correct, 18 bytes, so this is refused for its content and not for its
  // framing.
  QTest::newRow("garbage") << Frame("GET / HTTP/1.1\r\n\r\n");
  // Three bytes never complete the four-byte length, so the listener has to end this connection by
  // its timeout.
  QTest::newRow("a message never finished") << QByteArray(3, '\0');
}

// The connection ends without an acknowledgement and nothing reaches the program.
void HandOverTest::listenerDropsWhatIsNoMessage() {
  QFETCH(QByteArray, sent);
  const CScopedRuntimeDir runtime;
  const marvik::test::CTempDir folder;
  CHandOverServer server;
  QVERIFY2(server.Listen(folder.Path()), qPrintable(server.Problem()));
  QSignalSpy received(&server, &CHandOverServer::Received);
  QCOMPARE(AnswerTo(HandOverSocketNames(folder.Path()).first(), sent), QByteArray());
  // The connection is over by now, so no further wait is made for a signal.
  QCOMPARE(received.size(), 0);
}

void HandOverTest::socketNameFollowsTheFolderNotItsSpelling() {
  const CScopedRuntimeDir runtime;
  const marvik::test::CTempDir folder;
  const marvik::test::CTempDir another;
  // The same folder through a symbolic link, and without its trailing "/".
  const std::string link = another.File("link");
  // The link lies in the second folder but points to the first, so only resolving it can give
  // equal names.
  QCOMPARE(::symlink(folder.Path().c_str(), link.c_str()), 0);
  QCOMPARE(HandOverSocketNames(link), HandOverSocketNames(folder.Path()));
  // The folder's path ends in a slash, and cutting its last character gives the other spelling.
  QCOMPARE(HandOverSocketNames(folder.Path().substr(0, folder.Path().size() - 1)), HandOverSocketNames(folder.Path()));
  QVERIFY(HandOverSocketNames(another.Path()) != HandOverSocketNames(folder.Path()));
  // A Linux socket address holds a path of 108 bytes with its ending zero, which leaves 107.
  // Encoded bytes are counted, not characters.
  for (const QString& name : HandOverSocketNames(folder.Path())) QVERIFY(name.toLocal8Bit().size() <= 107);
  // A runtime folder that others may enter is not used.
  ::chmod(runtime.Path().c_str(), 0755);
  // Comes last because the mode change affects every later name. The one name left has no slash,
  // so it is not a path in the runtime folder.
  QCOMPARE(HandOverSocketNames(folder.Path()).size(), 1);
  QVERIFY(!HandOverSocketNames(folder.Path()).first().contains(QLatin1Char('/')));
}

// Addresses other than http and https, relative paths and missing files open nothing; a missing
// file is reported as on the command line.
void HandOverTest::handedOverItemsOpenAsTheCommandLineWould() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  const std::string file = program.DataDir() + "local.html";
  QVERIFY(marvik::test::WriteFileBytes(file, "<html><head><title>Local file</title></head><body>x</body></html>"));
  const QString missing = QString::fromStdString(program.DataDir() + "missing.html");
  CHandOverMessage message;
  // Only the first and the last of the six items open. "local.html" is refused for being relative,
  // even though a file of that name is in the data folder.
  message.items = {marvik::test::SiteUrl(program, "articles/1.html"), QStringLiteral("javascript:alert(1)"),
                   QStringLiteral("local.html"), QStringLiteral("ftp://host/file"), missing,
                   QString::fromStdString(file)};
  program.App().HandleHandOver(message);
  // The start tab plus the two opened items. The count is taken right after the call, so the tabs
  // must exist by the time it returns.
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 3);
  // The local file was handed over last, so its tab is the active one.
  QVERIFY(program.WaitForTitle(QStringLiteral("Local file")));
  QVERIFY(WaitFor([&] { return !program.Dismisser().Texts().isEmpty(); }));
  // Just the missing file brings up a box; the refused addresses and the relative path are passed
  // over silently.
  QCOMPARE(program.Dismisser().Texts().size(), 1);
  QVERIFY(program.Dismisser().Texts().first().contains(missing));
}

void HandOverTest::emptyHandOverOpensOneNewTab() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  program.App().HandleHandOver(CHandOverMessage());
  // One tab from the start and one for the message without items.
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 2);
}

// The message and socket tests run under the GUI runner as well, since the listener, its timeouts
// and WaitFor need the application's event loop.
MARVIK_GUI_TEST_MAIN(HandOverTest)

#include "handover_test.moc"
