/*
 * Gives the purchase tests a fixture in which a test can seed products, import a supplier note and
 * check the tables afterwards. The database is a member, so it exists before SetUp runs and
 * outlives TearDown, while Config is global and has to be built and dropped around each test.
 * Seeding and reading helpers open a TQuorDB of their own and commit before returning, so they
 * leave no transaction open between steps of a test.
 */
#pragma once
// Base dos testes de compras: banco embarcado com todas as tabelas, Tools com
// diálogos roteirizados, o Config com o CNPJ da loja, e notas de fornecedor
// pequenas montadas aqui (um item por linha da lista).
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "masterdata/model.produto_vinculo.h"
#include "purchases/model.entrada_xml.h"
#include "tests/purchases/NotaFornecedorTeste.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DialogosRoteirizados.h"

#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The result is dereferenced untested, so the text has to be one that DeTexto accepts, such as
// "123.45".
inline Currency C(const char* texto)
{
    return *Currency::DeTexto(QString::fromUtf8(texto));
}

class TesteCompras : public TesteComDialogos {
protected:
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        pasta.PoeSchemasDoPrograma();
        // Has to come before the setters below, which already dereference Config.
        IniciaConfig();
        // A AC dos certificados de teste, como a máquina a põe em "Autoridades extras".
        Config->SetNFArquivoCA(TCertificadosTeste::Instancia().CAPem);
        Config->SetCNPJ(CnpjLoja);
        Config->SetUsuarioID(1);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so that no Config is carried into the next test.
        Config.reset();
        TesteComDialogos::TearDown();
    }

    int Conta(const QString& sql) { return int(banco.Inteiro(sql)); }
    // Um valor da primeira linha de uma consulta, como texto ("" para NULL).
    QString Texto(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        // IsEmpty is tested first so that no field is read without a row.
        const QString t = db.Query.IsEmpty() || db.Query.Fields(0).IsNull() ? QString() : db.Query.Fields(0).AsString();
        db.Conexao.Commit();
        return t;
    }
    // No row also gives false, so a false result does not prove that the row exists.
    bool Booleano(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const bool b = !db.Query.IsEmpty() && db.Query.Fields(0).AsBoolean();
        db.Conexao.Commit();
        return b;
    }
    Currency Valor(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const Currency v = db.Query.IsEmpty() ? Currency() : db.Query.Fields(0).AsCurrency();
        db.Conexao.Commit();
        return v;
    }

    // Cost is fixed at 1 and the name is "PRODUTO " plus the code; the audit texts expected by the
    // stock tests depend on both.
    int Produto(const QString& cprod, Currency venda, Currency estoque = Currency(), const QString& cean = {})
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral(
            "INSERT INTO PRODUTOS (ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, CEAN, XPROD, UCOM, VENDA, CUSTO, "
            "ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (1, 1, 1, :C, :EAN, :X, 'UN', :V, 1, :E, 0, TRUE, FALSE) "
            "RETURNING ID"));
        db.Query.ParamByName(QStringLiteral("C")).SetString(cprod);
        db.Query.ParamByName(QStringLiteral("EAN")).SetString(cean);
        db.Query.ParamByName(QStringLiteral("X")).SetString(QStringLiteral("PRODUTO ") + cprod);
        db.Query.ParamByName(QStringLiteral("V")).SetCurrency(venda);
        db.Query.ParamByName(QStringLiteral("E")).SetCurrency(estoque);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    QString Arquivo(const QString& nome, const QString& conteudo)
    {
        const QString caminho = pasta.Arquivo(nome);
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly)) f.write(conteudo.toUtf8());
        return caminho;
    }
    // Success is not checked here; the caller has to look at Sucesso and Mensagem.
    TRetornoEntradaXml Importa(const TNotaFornecedor& n)
    {
        TRetornoEntradaXml r;
        NovoEntradaXmlModel()->importaXml(XmlNota(n), r);
        return r;
    }
};

} // namespace
