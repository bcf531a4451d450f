// The parameter string an element reports: its own "k=v&..." text, with
// "pgid=<page>" added when it names no page itself, so that the reporter
// attaches the element to the page that encloses it.
#ifndef TALLYHAWK_QT_PARAMS_TEXT_H
#define TALLYHAWK_QT_PARAMS_TEXT_H

#include <QString>

namespace tallyhawk::qt::params {

// True when a piece of `params` (split at "&") has the key "pgid".
bool NamesPage(const QString& params);
// `params` unchanged when it names a page or `pageId` is empty, else with
// "pgid=<pageId>" appended. A null `params` stays null if nothing is added.
QString WithPage(const QString& params, const QString& pageId);
// "first=second" appended to `params` with "&" between pieces.
QString Appended(const QString& params, const QString& key, const QString& value);

}  // namespace tallyhawk::qt::params

#endif
