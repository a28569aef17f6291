/*
 * Finds the search boxes below a screen by the dynamic properties that SetSearchHint sets, then
 * reads or empties them, and places the search panel's two buttons. Every reader and clearer goes
 * through walk, which visits all descendants depth-first in the order of each object's children()
 * list and hands only the taking-part widgets to its callback. CollectSearchInputs,
 * BuildFormFilter and ClearInputs therefore see the same widgets in the same order.
 */
#include "Fun/ui/FormFilter.h"

#include "Fun/TextSplit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

bool takesPart(const QObject* o)
{
    // A hint of only blanks counts as no hint. A widget that never got "showHint" yields an
    // invalid QVariant, whose toBool is false, so it still takes part.
    return !o->property("hint").toString().trimmed().isEmpty() && !o->property("showHint").toBool();
}

// Depth-first in creation order, as the children were added.
template<typename F>
void walk(QObject* root, F&& f)
{
    for (QObject* child : root->children()) {
        if (child->isWidgetType() && takesPart(child))
            f(static_cast<QWidget*>(child));
        // The walk goes on below every child, taking part or not, so a box inside a plain frame or
        // group is still found. An editable combo's own line edit has no "hint", so it is not
        // collected a second time.
        walk(child, f);
    }
}

} // namespace

void SetSearchHint(QWidget* widget, const QString& hint, bool showHint)
{
    widget->setProperty("hint", hint);
    widget->setProperty("showHint", showHint);
}

QList<SearchInput> CollectSearchInputs(const QWidget* screen)
{
    QList<SearchInput> out;
    // The cast only satisfies walk's signature; the callback reads values and changes nothing.
    walk(const_cast<QWidget*>(screen), [&](QWidget* w) {
        const QString hint = w->property("hint").toString();
        QString value;
        // A widget of none of the listed kinds returns early and adds no pair. A combo showing
        // "A01:Name" gives "A01", and an unchecked box gives an empty value.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            value = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            value = TextBeforeColon(c->currentText());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            value = p->toPlainText();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            value = t->toPlainText();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            value = b->isChecked() ? u"-1"_s : QString();
        else
            return;
        out.append({hint, value});
    });
    return out;
}

SqlCondition BuildFormFilter(const QWidget* screen, const SqlCondition& base, const QString& subQueryHead,
                             const QString& inColumn)
{
    return BuildFormFilter(CollectSearchInputs(screen), base, subQueryHead, inColumn);
}

void ClearInputs(QWidget* screen)
{
    walk(screen, [](QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentText(QString()), c->setEditText(QString());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->clear();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->clear();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(false);
    });
}

std::pair<QPushButton*, QPushButton*> AddSearchButtons(QWidget* panel, QGridLayout* grid, int column)
{
    auto* query = new QPushButton(u"查詢"_s, panel);
    auto* clear = new QPushButton(u"條件清除"_s, panel);
    // The query button goes to column `column` and the clear button to `column + 1`, both in row
    // 1.
    grid->addWidget(query, 1, column);
    grid->addWidget(clear, 1, column + 1);
    return {query, clear};
}
