#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The Logs tab's list as filtered by the user: all entries or errors only, and a search
// over source and output (case-insensitive, plain text).
class LogFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *entries READ sourceModel WRITE setEntries NOTIFY entriesChanged)
    Q_PROPERTY(bool errorsOnly READ errorsOnly WRITE setErrorsOnly NOTIFY errorsOnlyChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit LogFilterModel(QObject *parent = nullptr);

    void setEntries(QAbstractItemModel *entries);
    bool errorsOnly() const { return m_errorsOnly; }
    void setErrorsOnly(bool errorsOnly);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    int count() const { return rowCount(); }
    // Whether anything is filtered out at all.
    Q_INVOKABLE bool isFiltering() const { return m_errorsOnly || !m_searchText.isEmpty(); }

Q_SIGNALS:
    void entriesChanged();
    void errorsOnlyChanged();
    void searchTextChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_errorsOnly = false;
    QString m_searchText;
};
