// The program started as a process with something else than a plain file of a sane size in the
// place of one it reads: a pipe, a link to a device, a file far larger than any of its kind. None
// may block the start or read without end. Settings fall back to their defaults, content ends the
// program with the missing-file report, sounds and discs stay silent; and the odd file is left as
// it was.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include "toolkit/testing/TestMain.h"

namespace {

// What stands at a path, as the test sees it afterwards.
QString KindOf(const QString& path) {
  struct stat st {};
  const QByteArray p = QFile::encodeName(path);
  if (::lstat(p.constData(), &st) != 0) return QStringLiteral("none");
  if (S_ISLNK(st.st_mode)) return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
  if (S_ISFIFO(st.st_mode)) return QStringLiteral("pipe");
  if (S_ISREG(st.st_mode)) return QStringLiteral("file of %1 bytes").arg(qint64(st.st_size));
  return QStringLiteral("other");
}

void MakePipe(const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); }
void LinkToZero(const QString& path) {
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path).constData()), 0);
}
// `head` followed by holes up to `size` bytes: takes no disk space.
void Sparse(const QString& path, const QByteArray& head, qint64 size) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(head);
  ASSERT_TRUE(f.resize(size));
}

QByteArray Wave44() {
  // A 16-bit mono WAVE header whose data chunk claims 4 GB.
  QByteArray b("RIFF\xff\xff\xff\xffWAVEfmt ", 16);
  const auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  const auto u16 = [&b](uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  b += "data";
  u32(0xFFFFFFF0u);
  return b;
}

constexpr qint64 kMiB = qint64{1} << 20;
constexpr qint64 kHuge = qint64{64} << 30;  // 64 GiB of holes

struct Case {
  const char* what;
  const char* file;  // in the settings ("config/") or the content folder
  std::function<void(const QString& path)> make;
  const char* scenario;  // the body of OPEN.SCN after its first line
  QStringList says;      // trace lines (without their times) the run must hold, in this order
  int code;
  QString after;  // KindOf the file afterwards
};

class SpecialFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(content.isValid());
    // The opening's pictures from the demo beside the program.
    const QDir demo = QFileInfo(QStringLiteral(TIRU_DEMO_PATH)).dir();
    for (const QString& picture : demo.entryList({QStringLiteral("*.bmp")}, QDir::Files))
      QFile::copy(demo.filePath(picture), content.filePath(picture));
  }

  QStringList Run(int& code) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString trace = config.filePath(QStringLiteral("trace.txt"));
    p.start(QStringLiteral(TIRU_DEMO_PATH),
            {QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"), QStringLiteral("--content"),
             content.path(), QStringLiteral("--config"), config.path(), QStringLiteral("--run-for"),
             QStringLiteral("20"), QStringLiteral("--trace"), trace});
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "tiru_demo did not finish";
    }
    code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    QFile t(trace);
    QStringList out;
    if (t.open(QIODevice::ReadOnly)) {
      for (const QString& line : QString::fromUtf8(t.readAll()).split(u'\n', Qt::SkipEmptyParts))
        out << line.section(u' ', 1);
    }
    QFile::remove(trace);
    return out;
  }

  QTemporaryDir config, content;
};

// Whether `wanted` appear in `lines` in this order (other lines between them).
bool InOrder(const QStringList& lines, const QStringList& wanted) {
  qsizetype at = 0;
  for (const QString& w : wanted) {
    at = lines.indexOf(w, at);
    if (at < 0) return false;
    ++at;
  }
  return true;
}

const QString kConfirmed =
    QStringLiteral("settings read Name=健太 Midi=True Wave=True FontName=ＭＳ ゴシック");
const QString kEnd = QStringLiteral("end 0");
const char* const kCue = "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";

TEST_F(SpecialFilesTest, NothingBlocksOrReadsWithoutEndAndTheFileStaysAsItWas) {
  const QByteArray settings = "[tiru]\r\nName=健一\r\nMidi=False\r\n";
  // The name dialog offers its own default and cannot write it: the player is told, and the name
  // is played all the same.
  const QString notKept =
      QStringLiteral("msgbox warning 設定を保存できません。\\n") + config.path() + QStringLiteral(" -> OK");
  const Case cases[] = {
      {"settings file as a pipe",
       "config/KESTREL.INI",
       MakePipe,
       "",
       {notKept, kConfirmed, kEnd},
       0,
       QStringLiteral("pipe")},
      {"settings file as a link to /dev/zero",
       "config/KESTREL.INI",
       LinkToZero,
       "",
       {notKept, kConfirmed, kEnd},
       0,
       QStringLiteral("link to /dev/zero")},
      {"settings file of more than 1 MiB",
       "config/KESTREL.INI",
       [&](const QString& p) { Sparse(p, settings, kMiB + 1); },
       "",
       {notKept, kConfirmed, kEnd},
       0,
       QStringLiteral("file of %1 bytes").arg(kMiB + 1)},
      {"our own settings file as a pipe",
       "config/tiru_demo.ini",
       MakePipe,
       "",
       {kConfirmed, kEnd},
       0,
       QStringLiteral("pipe")},
      {"our own settings file as a link to /dev/zero",
       "config/tiru_demo.ini",
       LinkToZero,
       "",
       {kConfirmed, kEnd},
       0,
       QStringLiteral("link to /dev/zero")},
      {"the image a cue sheet names, as a pipe",
       "disc.bin",
       [&](const QString& p) {
         MakePipe(p);
         QFile cue(QFileInfo(p).dir().filePath(QStringLiteral("disc.cue")));
         ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
         cue.write(kCue);
       },
       "",
       {QStringLiteral("mci open cdaudio shareable -> 276"), kEnd},
       0,
       QStringLiteral("pipe")},
      {"the first scenario far too large",
       "OPEN.SCN",
       [&](const QString& p) { Sparse(p, "MEMO:huge\r\nEXIT:\r\n", kHuge); },
       nullptr,
       {QStringLiteral("error file OPEN.SCN exists but cannot be read"),
        QStringLiteral("msgbox error ファイル OPEN.SCN が見つかりません -> OK"), QStringLiteral("end 1")},
       1,
       QStringLiteral("file of %1 bytes").arg(kHuge)},
      {"a picture far too large",
       "big.bmp",
       [&](const QString& p) { Sparse(p, "BM", kHuge); },
       "GRP:big\r\n",
       {QStringLiteral("error file big.bmp exists but cannot be read"),
        QStringLiteral("msgbox error ファイル big.bmp が見つかりません -> OK"), QStringLiteral("end 1")},
       1,
       QStringLiteral("file of %1 bytes").arg(kHuge)},
      // Sound that cannot be had is silent, and the story goes on.
      {"a MIDI file far too large",
       "big.mid",
       [&](const QString& p) { Sparse(p, QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60", 14), kHuge); },
       "MIDI:big.mid\r\nMEMO:after\r\n",
       {QStringLiteral("cmd MEMO:after"), kEnd},
       0,
       QStringLiteral("file of %1 bytes").arg(kHuge)},
      {"a WAVE effect far too large",
       "big.wav",
       [&](const QString& p) { Sparse(p, Wave44(), kHuge); },
       "WAVE:big.wav\r\nMEMO:after\r\n",
       {QStringLiteral("cmd MEMO:after"), kEnd},
       0,
       QStringLiteral("file of %1 bytes").arg(kHuge)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QString::fromLatin1(c.file);
    const QString path =
        name.startsWith(QStringLiteral("config/")) ? config.filePath(name.mid(7)) : content.filePath(name);
    if (c.scenario != nullptr) {
      QFile open(content.filePath(QStringLiteral("OPEN.SCN")));
      ASSERT_TRUE(open.open(QIODevice::WriteOnly));
      open.write(QByteArray("MEMO:start\r\n") + c.scenario + "EXIT:\r\n");
    }
    c.make(path);
    int code = -2;
    const QStringList trace = Run(code);
    EXPECT_TRUE(InOrder(trace, c.says)) << trace.join(u'\n').toStdString();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(KindOf(path), c.after);
    // Nothing else was left beside it: no temporary of a write that read nothing.
    const QStringList left = QFileInfo(path).dir().entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& f : left)
      EXPECT_FALSE(f.startsWith(u'.' + QFileInfo(path).fileName() + u'.')) << f.toStdString();
    QFile::remove(path);
    QFile::remove(content.filePath(QStringLiteral("disc.cue")));
    QFile::remove(config.filePath(QStringLiteral("KESTREL.INI")));
    QFile::remove(config.filePath(QStringLiteral("tiru_demo.ini")));
  }
}

}  // namespace
