/*
 * Builds article titles by drawing words from fixed lists and joining them as code page 932 bytes.
 * The constructor sends lists with Japanese text through ToCp932, while the purely ASCII English
 * lists are stored as they are. The random titles draw from the caller's generator, so each call
 * advances a state the caller shares with its other uses. Numbered titles depend on their number
 * alone.
 */
#include "tools/index-site/titlemaker.h"

#include <initializer_list>

#include "marvik/platform/codepage.h"
#include "tools/index-site/splitmix.h"

namespace marvik::site {
namespace {

std::vector<std::string> ToCp932(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  out.reserve(utf8.size());
  for (const char* text : utf8) out.push_back(Utf8ToCp932(text));
  return out;
}

// The list must not be empty, since its size is the modulus in Below. The result refers into the
// list and lives only as long as it does.
const std::string& Pick(const std::vector<std::string>& list, CSplitMix& rng) {
  return list[static_cast<size_t>(rng.Below(static_cast<int>(list.size())))];
}

// A product code such as "ZX-482" (ASCII, so the same bytes in both code pages).
std::string ModelCode(CSplitMix& rng) {
  // The 6 in the draw below must match this array's length.
  static const char* const kPrefixes[] = {"ZX", "MK", "Q", "RT", "Neo", "V"};
  return std::string(kPrefixes[rng.Below(6)]) + "-" + std::to_string(rng.Between(10, 9999));
}

}  // namespace

// The lists deliberately hold characters whose second byte is 0x5C ("\"), such as ソ, 表 and
// 能, and ASCII capitals, so that byte-wise and case-changing code gets exercised.
CTitleMaker::CTitleMaker()
    : m_jaSubjects(ToCp932({"新型スマートフォン", "次世代ブラウザ", "人工知能", "量子コンピュータ",
                            "国産ロケット", "携帯ゲーム機", "電気自動車", "表計算ソフト",
                            "ソーシャルゲーム", "家庭用ロボット", "オープンソース版", "格安回線"})),
      m_jaPredicates(ToCp932({"を発表", "が話題に", "の性能を検証", "が正式公開", "の表示問題を修正",
                              "に脆弱性", "の予約開始", "の価格が判明", "が十周年", "の新機能まとめ"})),
      m_enAdjectives({"New", "Open", "Fast", "Secure", "Tiny", "Portable", "Free", "Classic"}),
      m_enNouns({"Browser", "Kernel", "Compiler", "Database", "Text Editor", "Game Engine", "Web Server",
                 "Router"}),
      m_enVerbs({"Released", "Gets Faster", "Reaches Version 2", "Drops Old Platforms", "Fixes Security Hole",
                 "Goes Open Source", "Explained", "Benchmarked"}),
      m_recurring(ToCp932({"本日のまとめ", "Weekly Roundup", "定期メンテナンスのお知らせ", "Breaking News"})),
      m_followUps(ToCp932({"続報あり", "Second Look", "詳細は記事で", "Update Inside", "ソースコード公開"})),
      m_sources(ToCp932({"テックニュース速報", "ソフトウェア情報局", "Daily Byte", "ゲーム掲示板",
                         "Open Source Weekly", "科学ニュース", "NetWatch", "ハードウェア通信"})),
      m_quoteOpen(Utf8ToCp932("「")),
      m_quoteClose(Utf8ToCp932("」")),
      m_numberedJa(Utf8ToCp932("大量記事 第")),
      m_numberedJaEnd(Utf8ToCp932("号")) {}

// Uses four to seven draws, depending on the language and on whether a model code is added, so
// changing a percentage or a list shifts what the generator yields afterwards.
std::string CTitleMaker::Ordinary(CSplitMix& rng) const {
  if (rng.Chance(55)) {
    std::string title = Pick(m_jaSubjects, rng);
    if (rng.Chance(85)) title += m_quoteOpen + ModelCode(rng) + m_quoteClose;
    return title + Pick(m_jaPredicates, rng);
  }
  std::string title = Pick(m_enAdjectives, rng) + " " + Pick(m_enNouns, rng);
  if (rng.Chance(85)) title += " " + ModelCode(rng);
  return title + " " + Pick(m_enVerbs, rng);
}

// With four entries, any five results contain a duplicate.
std::string CTitleMaker::Recurring(CSplitMix& rng) const { return Pick(m_recurring, rng); }

// The break tag is part of the returned string, so escaping the title would show it as text.
std::string CTitleMaker::TwoLine(CSplitMix& rng) const {
  return Ordinary(rng) + "<br>" + Pick(m_followUps, rng);
}

// Even numbers give the Japanese form and odd ones the English: 7 becomes "Bulk Article No. 7".
std::string CTitleMaker::Numbered(long long n) const {
  if (n % 2 == 0) return m_numberedJa + std::to_string(n) + m_numberedJaEnd;
  return "Bulk Article No. " + std::to_string(n);
}

}  // namespace marvik::site
