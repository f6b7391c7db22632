#pragma once

#include <QUrl>

// The maker's web pages, all under one site. The environment variable QUILLET_SITE, when set,
// names another base address (a local server in tests, a mirror).
namespace addresses {

QUrl site();
QUrl newsPage();
QUrl versionPage();
QUrl homePage();
QUrl donationPage();
QUrl customerServicePage();
QUrl forumPage();
// The office-supplies shop's page.
QUrl shopPage();

} // namespace addresses
