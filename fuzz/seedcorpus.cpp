// Writes the seed corpora of the fuzzing targets from the generated index site: single lines and
// whole pages for the classifier and the store, the site's info.dat for the notices outline.
// Usage: fuzz_seed_corpus FOLDER; makes FOLDER/<target>/ with one file per seed.
#include "marvik/platform/textfile.h"
#include "tools/index-site/sitegenerator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace {

using marvik::site::CSiteGenerator;

bool Write(const std::filesystem::path& folder, const std::string& name, std::string_view bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// Each distinct line of `page` once.
void AddLines(std::string_view page, std::set<std::string>& lines) {
  while (!page.empty()) {
    const size_t lf = page.find('\n');
    lines.emplace(page.substr(0, lf));
    page.remove_prefix(lf == std::string_view::npos ? page.size() : lf + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  marvik::site::SiteOptions options;
  options.topArticles = 40;
  options.archiveArticles = 20;
  options.months = 3;
  const CSiteGenerator site(options);
  const std::string top = site.TopPage();
  const auto archive = site.ArchivePage(options.lastYear, options.lastMonth);
  bool ok = true;

  // The store reads local copies: written in text mode, so a CR LF page is stored as CR CR LF.
  const std::filesystem::path pages = root / "indexstore";
  ok &= Write(pages, "top-lf.zel", marvik::ToCrLf(top));
  ok &= Write(pages, "top-crlf.zel", marvik::ToCrLf(site.TopPage(CSiteGenerator::LineEnds::CrLf)));
  ok &= Write(pages, "top-raw.zel", top);
  if (archive) ok &= Write(pages, "archive.zel", marvik::ToCrLf(*archive));
  ok &= Write(pages, "error.zel", site.ErrorPage(404, "Not Found"));

  std::set<std::string> lines;
  AddLines(top, lines);
  if (archive) AddLines(*archive, lines);
  // Lines whose text is longer than the classifier's output buffer.
  const std::string longText(1500, 'a');
  lines.insert("\x81\x40http://" + longText + "<br>");
  lines.insert("\x81\x40" "Long " + longText + "<br>");
  lines.insert("<a name=1><h1>" + longText + "</h1>");
  lines.insert("<a href=\"http://x/\" class=\"s\">" + longText + "</a><br>");
  int n = 0;
  for (const std::string& line : lines) ok &= Write(root / "zelanalysis", "line-" + std::to_string(n++), line);

  const std::string info = site.InfoDat(CSiteGenerator::DefaultInfoStamp());
  ok &= Write(root / "noticeoutline", "info-stored.dat", marvik::ToCrLf(info));
  ok &= Write(root / "noticeoutline", "info-lf.dat", info);
  ok &= Write(root / "noticeoutline", "info-crlf-stored.dat", marvik::ToCrLf(marvik::ToCrLf(info)));

  if (!ok) std::fprintf(stderr, "%s: cannot write the seeds into %s\n", argv[0], argv[1]);
  return ok ? 0 : 1;
}
