#pragma once
#include "export.h"
#include <QString>
#include <QVector>

namespace kv::db {

// A token of Oracle-style SQL. The lexer never loses a character: joining the texts of all
// tokens gives the statement back exactly, which lets a rewriter change only what it means to.
struct SqlToken {
    enum Kind { Space, Comment, String, QuotedIdent, Word, Number, Param, Punct };
    Kind kind;
    QString text;

    bool is(Kind k) const { return kind == k; }
    bool isWord(QStringView w) const { return kind == Word && text.compare(w, Qt::CaseInsensitive) == 0; }
    bool isPunct(QStringView p) const { return kind == Punct && text == p; }
    // Parameter name without the colon, upper-cased: names match without regard to case.
    QString paramName() const { return text.mid(1).toUpper(); }
};

KVDB_EXPORT QVector<SqlToken> tokenizeSql(const QString& sql);

// Joins token texts back into a statement.
KVDB_EXPORT QString joinTokens(const QVector<SqlToken>& tokens);

// Whether the text can stand in a statement as it is, unquoted, and mean only itself: an ASCII
// letter, then ASCII letters, digits, _, $ or #. What goes into SET ROLE is held to this, both
// where a role is installed and where the module enables it.
KVDB_EXPORT bool isPlainIdentifier(const QString& text);

} // namespace kv::db
