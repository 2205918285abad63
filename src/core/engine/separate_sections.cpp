#include "engine/separate_sections.h"

#include <string_view>
#include <utility>

#include "data/context.h"
#include "engine/rule_names.h"

namespace tavo {
namespace {

// A Shinkansen section between two connecting stations a and b whose
// conventional line runs elsewhere, and the conventional legs from a to b.
struct SeparateSectionName {
  std::string_view line;
  std::string_view a;
  std::string_view b;
  std::vector<LegName> legs;
};

// 新下関–小倉 runs under the strait apart from the 山陽線 and 鹿児島線 by 門司;
// 小倉–博多 apart from the 鹿児島線.
const std::vector<SeparateSectionName>& SeparateSectionNames() {
  static const std::vector<SeparateSectionName> t = {
      {"山陽新幹線", "新下関", "小倉", {{"山陽線", "新下関", "門司"}, {"鹿児島線", "門司", "小倉"}}},
      {"山陽新幹線", "小倉", "博多", {{"鹿児島線", "小倉", "博多"}}},
  };
  return t;
}

struct SeparateSectionsPart {
  std::vector<SeparateSection> sections;
};

std::vector<SeparateSection>& SeparateSections() { return Data().parts.Get<SeparateSectionsPart>().sections; }

}  // namespace

const SeparateSection* SeparateSectionOf(const SegmentEntry& s) {
  for (const SeparateSection& r : SeparateSections()) {
    if (s.line != r.line) continue;
    if ((s.from == r.a && s.to == r.b) || (s.from == r.b && s.to == r.a)) return &r;
  }
  return nullptr;
}

std::vector<std::string> ResolveSeparateSections() {
  RuleNameResolver names("新幹線と在来線の別線区間");
  std::vector<SeparateSection> sections;
  for (const SeparateSectionName& n : SeparateSectionNames()) {
    SeparateSection s;
    s.line = names.Line(n.line);
    s.a = names.Station(n.line, n.a);
    s.b = names.Station(n.line, n.b);
    auto legs = ResolveLegs(names, n.legs);
    if (s.line == 0 || s.a == 0 || s.b == 0 || !legs) continue;
    s.legs = std::move(*legs);
    sections.push_back(std::move(s));
  }
  SeparateSections() = std::move(sections);
  return names.TakeMissing();
}

void ResetSeparateSections() { SeparateSections().clear(); }

}  // namespace tavo
