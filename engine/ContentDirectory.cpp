/*
 * Picks the directory that content is read from by probing each candidate for the first scenario,
 * plain or scrambled.
 */
#include "engine/ContentDirectory.h"

namespace engine {

bool IsBareContentName(const core::String& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(u'\0');
}

bool HoldsScenario(const core::String& dir, const core::String& name) {
  ContentListing listing;
  if (!listing.Find(dir, name).isEmpty()) return true;
  // The stem ends at the first dot, as in PrepareScenarioFile: "a.b.scn" is looked for as "a.scz".
  const auto dot = name.indexOf(u'.');
  return dot >= 0 && !listing.Find(dir, name.left(dot) + u".scz").isEmpty();
}

core::String ChooseContentDir(const core::String& programDir, const core::String& firstScenario,
                              bool& installed) {
  const core::String own = programDir.endsWith(u'/') ? programDir : programDir + u'/';
  // Cleared up front so that both returns of `own` report false, whatever the caller's variable
  // held.
  installed = false;
  if (HoldsScenario(own, firstScenario)) return own;
  const core::String shared = core::CleanPath(own + u"../share/tiru_demo") + u'/';
  if (core::IsDir(shared) && HoldsScenario(shared, firstScenario)) {
    installed = true;
    return shared;
  }
  return own;
}

}  // namespace engine
