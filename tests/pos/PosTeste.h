#pragma once
// Base dos testes do caixa: pasta própria, banco com todas as tabelas,
// diálogos roteirizados, configurações com terminal e usuário logado, e
// atalhos para preparar dados direto no banco.
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "platform/EstadosBR.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

// O GoogleTest mostra textos como texto (e listas de textos, item a item).
#include "tests/support/TextoNasFalhas.h"

// Texto de uma célula de conjunto em memória, com números normalizados
// ("15.0000" vira "15").
inline QString TextoCelula(const QVariant& v)
{
    const QString t = v.toString();
    static const QRegularExpression numero(QStringLiteral("^-?\\d+\\.\\d+$"));
    if (numero.match(t).hasMatch()) return Currency::DeTexto(t)->ParaTexto();
    return t;
}

// O dia de hoje no estado da empresa do teste: o dia que o caixa grava e que
// os filtros de "hoje" procuram, com a máquina em qualquer fuso.
inline QDate HojeNoEstado()
{
    return AgoraNaUF(Config ? Config->GetUF() : QString()).date();
}

// O SQL de uma linha montada direto no banco com o dia do estado no lugar de
// CURRENT_DATE (o dia do servidor do banco, que segue o fuso da máquina): a
// linha fica no mesmo dia das que o caixa grava.
inline QString NoDiaDoEstado(QString sql)
{
    return sql.replace(QStringLiteral("CURRENT_DATE"),
                       QStringLiteral("DATE '%1'").arg(HojeNoEstado().toString(Qt::ISODate)));
}

class TestePos : public TesteComDialogos {
protected:
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        Config->SetTerminal(3);
        Config->SetUsuarioID(1);
        Config->SetUsuarioNome(QStringLiteral("GERENTE"));
    }
    void TearDown() override
    {
        Config.reset();
        TesteComDialogos::TearDown();
    }

    // Abre um caixa direto no banco e devolve o ID.
    int AbreCaixa(int pdv, Currency troco = Currency(50))
    {
        TQuorDB db;
        db.Query.SetSQL(NoDiaDoEstado(QStringLiteral(
            "INSERT INTO ABERTURAS_CAIXAS (ID_USUARIO, PDV, DATA_ABERTURA, HORA_ABERTURA, TROCO, RECEITAS, DESPESAS, "
            "EM_CAIXA, ABERTO) VALUES (1, :PDV, CURRENT_DATE, CURRENT_TIME, :T, 0, 0, :T, TRUE) RETURNING ID")));
        db.Query.ParamByName(QStringLiteral("PDV")).SetInteger(pdv);
        db.Query.ParamByName(QStringLiteral("T")).SetCurrency(troco);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    // Produto ativo com código, preço e estoque.
    int Produto(const QString& cprod, Currency venda, Currency estoque = Currency(100), const QString& cbarra = {})
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral(
            "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CBARRA, XPROD, UCOM, VENDA, CUSTO, "
            "ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (1, 1, 1, :C, :B, :X, 'UN', :V, 0, :E, 0, TRUE, FALSE) "
            "RETURNING ID"));
        db.Query.ParamByName(QStringLiteral("C")).SetString(cprod);
        db.Query.ParamByName(QStringLiteral("B")).SetString(cbarra);
        db.Query.ParamByName(QStringLiteral("X")).SetString(QStringLiteral("PRODUTO ") + cprod);
        db.Query.ParamByName(QStringLiteral("V")).SetCurrency(venda);
        db.Query.ParamByName(QStringLiteral("E")).SetCurrency(estoque);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    // Roda um INSERT ... RETURNING ID, confirma e devolve o ID.
    int Insere(const QString& sql)
    {
        TQuorDB db;
        db.OpenSQL(sql);
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    Currency Valor(const QString& sql)
    {
        TQuorDB db;
        db.OpenSQL(sql);
        return db.Query.IsEmpty() ? Currency() : db.Query.Fields(0).AsCurrency();
    }

    // Valor do banco como texto de teste: números sem zeros à direita ("12.5"),
    // lógicos "true"/"false", datas "aaaa-mm-dd".
    static QString Texto(const TValorBanco& v)
    {
        switch (v.TipoValor()) {
        case TValorBanco::Tipo::Decimal: return v.AsCurrency().ParaTexto();
        case TValorBanco::Tipo::Booleano: return v.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
        case TValorBanco::Tipo::Data: return v.AsDate().toString(Qt::ISODate);
        default: return v.AsString();
        }
    }

    // Linhas da consulta, cada uma com as colunas unidas por "|".
    QStringList Linhas(const QString& sql)
    {
        TQuorDB db;
        db.OpenSQL(sql);
        QStringList r;
        for (db.Query.First(); !db.Query.Eof(); db.Query.Next()) {
            QStringList c;
            for (int i = 0; i < db.Query.FieldCount(); ++i) c << Texto(db.Query.Fields(i).Valor());
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }

    // Linhas de AUDITORIA como "TABELA|CAMPO|ANTIGO|NOVO|IDENTIFICACAO", por ID.
    QStringList Auditoria()
    {
        return Linhas(QStringLiteral(
            "SELECT TABELA, CAMPO, VALOR_ANTIGO, VALOR_NOVO, IDENTIFICACAO FROM AUDITORIA ORDER BY ID"));
    }
};
