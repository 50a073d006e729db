#pragma once
// Leitura, por nome de coluna, das listas que os modelos da NF enchem
// (itens, pagamentos, duplicatas, referenciados, volumes).
#include "platform/Currency.h"

#include <QStandardItemModel>
#include <QString>
#include <QVariant>

class TListaNF {
public:
    explicit TListaNF(const QStandardItemModel& m) : m_m(m) {}
    int Linhas() const { return m_m.rowCount(); }
    QVariant Campo(int linha, const QString& nome) const
    {
        for (int c = 0; c < m_m.columnCount(); ++c)
            if (m_m.headerData(c, Qt::Horizontal).toString().compare(nome, Qt::CaseInsensitive) == 0)
                return m_m.data(m_m.index(linha, c));
        return QVariant();
    }
    QString Texto(int linha, const QString& nome) const { return Campo(linha, nome).toString(); }
    int Inteiro(int linha, const QString& nome) const { return Campo(linha, nome).toInt(); }
    // NUMERIC vem como texto com ponto decimal; vazio ou inválido dá 0.
    Currency Dinheiro(int linha, const QString& nome) const
    {
        return Currency::DeTexto(Texto(linha, nome).trimmed()).value_or(Currency());
    }

private:
    const QStandardItemModel& m_m;
};
