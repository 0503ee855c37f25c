/*
 * Keeps the addresses of the last listing and, when the same page is loaded again, collects those
 * it lacked as fresh.
 */
#include "marvik/tree/arrivaltracker.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"

void CArrivalTracker::NoteLoad(const std::string& page, const CArchiveLoader& loader) {
  // Decided before m_listedPage changes; for another page, nothing counts as fresh.
  const bool samePage = page == m_listedPage;
  CUrlListing listed;
  listed.Reserve(static_cast<size_t>(loader.GetCount()));
  m_fresh.clear();
  loader.ForEachArticle([&](const CArticle& article) {
    listed.Add(article.Url());
    if (samePage && !m_listed.Contains(article.Url())) m_fresh.emplace(article.Url());
  });
  listed.Seal();
  m_listed = std::move(listed);
  m_listedPage = page;
}

void CArrivalTracker::NoteListed(const CArchiveLoader& loader) {
  loader.ForEachArticle([this](const CArticle& article) { m_listed.Add(article.Url()); });
  m_listed.Seal();
}
