/*
 * Builds parameter strings by plain concatenation, escaping neither keys nor values, and adds a
 * page only when no piece names one.
 */
#include "params_text.h"

#include <QList>

namespace tallyhawk::qt::params {

bool NamesPage(const QString& params) {
  for (const QStringView piece : QStringView(params).split(u'&')) {
    // Without "=", left(-1) keeps the whole piece, so the second test is what rejects a bare
    // "pgid".
    if (piece.left(piece.indexOf(u'=')) == u"pgid" && piece.contains(u'=')) return true;
  }
  return false;
}

QString WithPage(const QString& params, const QString& pageId) {
  if (pageId.isEmpty() || NamesPage(params)) return params;
  return Appended(params, QStringLiteral("pgid"), pageId);
}

QString Appended(const QString& params, const QString& key, const QString& value) {
  QString joined = params.isEmpty() ? QString() : params + u'&';
  return joined + key + u'=' + value;
}

}  // namespace tallyhawk::qt::params
