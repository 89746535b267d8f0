// The liner notes (LINER): the staff list, the notes of the chosen entry and its picture, over the
// darkened title with "kes.mid" playing.
#include <array>
#include <cerrno>

#include "engine/PlayerState.h"
#include "engine/ScenarioReader.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/core/Files.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "screens/Screens.h"
#include "screens/ScreensInternal.h"
#include "toolkit/VexelDLL.h"
#include "sound/Sound.h"

namespace {

constexpr int32_t kDarken = 100;
constexpr uint32_t kFadeStepMs = 10;

struct Staff {
  const char16_t* shown;
  const char* picture;
};
constexpr std::array<Staff, 6> kStaff{{
    {u"星野灯", "staff_hoshino"},
    {u"風間ぴよぴよ", "staff_piyo"},
    {u"月城凛", "staff_tsuki"},
    {u"Ｒｅｎ", "staff_ren"},
    {u"サウンド素材の皆さん", "staff_sm"},
    {u"楓改革", "staff_kaede"},
}};

void Store(size_t k, const core::String& text) {
  // Ten entries are all there is room for: one more is a fault of the file, as any script's.
  if (k >= Player().strLiner.size()) ScriptError();
  Player().strLiner[k] = text;
}

}  // namespace

void ReadLinerFile(const core::String& path) {
  ScenarioReader reader;
  // A file that went between its check and here reads as empty; one that is there but is no file
  // to read ends the program as an unreadable picture does.
  int error = 0;
  if (!reader.Open(path, &error) && error != ENOENT) ReportUnreadableFile(core::FileName(path));
  size_t k = 0;
  core::String t;
  std::string_view raw;
  while (reader.ReadLine(raw)) {
    core::String line = ScenarioReader::Decode(raw);
    if (line.contains(u'*')) {
      Store(k, t);
      line.clear();
      t.clear();
      ++k;
    }
    if (!t.isEmpty()) {
      t += u"\r\n" + line;
    } else {
      t = line;
    }
  }
  reader.Close();
  Store(k, t);
}

void ShowLinerEntry() {
  frmMain_t& f = frmMain();
  const int k = f.cmbLiner.ListIndex();
  if (k < 0 || static_cast<size_t>(k) >= Player().strLiner.size()) return;
  f.txtLiner.SetText(Player().strLiner[static_cast<size_t>(k)]);
  if (static_cast<size_t>(k) >= kStaff.size()) return;
  const core::String name = core::String::fromLatin1(kStaff[static_cast<size_t>(k)].picture);
  // A portrait that is there but does not decode ends the program like a missing one.
  if (!f.imgStaff.LoadPicture(coreqt::ToQString(ResolvePicture(name)))) ReportUnreadableFile(AddBmpExt(name));
}

void ShowLinerNotes() {
  frmMain_t& f = frmMain();
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&f.PicDate, &f.PicSelect, &f.PicText, &f.PicName})
    c->SetVisible(false);
  // Read before anything changes: a missing or broken picture ends the program first.
  const auto title = ReadContentPicture(u"title");
  forms::PictureBox& screen = f.MainPicture;
  const int w = screen.Width(), h = screen.Height();
  VexelDLL::VxlFeedOut(screen.hWnd(), screen.hDC(), w, h, kFadeStepMs, 1);
  f.Master.SetPicture(title);
  BitBlt(screen.hDC(), 0, 0, w, h, f.Master.hDC(), 0, 0, SRCCOPY);
  VexelDLL::VxlColorBlt(screen.hWnd(), screen.hDC(), w, h, kDarken);
  screen.Refresh();
  const core::String music = ResolvePath(u"kes.mid");
  OpenMusic(music);
  PlayMusic();
  f.cmbLiner.Clear();
  for (const Staff& s : kStaff) f.cmbLiner.AddItem(s.shown);
  ReadLinerFile(PrepareScenarioFile(u"liner.scn"));
  for (forms::Control* c : std::initializer_list<forms::Control*>{&f.cmbLiner, &f.txtLiner, &f.imgStaff,
                                                                  &f.lblPrev[0], &f.lblPrev[1]}) {
    c->SetVisible(true);
  }
  // Raises the list's Click, which shows the first entry.
  f.cmbLiner.SetListIndex(0);
}
