#pragma once
// Base dos testes do CT-e: pasta própria, banco embarcado com todas as
// tabelas, Tools com diálogos roteirizados e o Config do programa (sem a
// carga do CONFIG: os números em memória começam em 1).
#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "issuing/cte/model.cte.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/TextoNasFalhas.h"

#include <QString>
#include <gtest/gtest.h>

class TesteCTe : public TesteComDialogos {
protected:
    TBancoTeste banco{true};

    void SetUp() override
    {
        TesteComDialogos::SetUp();
        IniciaConfig();
        Config->LembraNFNumero(57, 1);
        Config->LembraNFNumero(67, 1);
        Config->SetUsuarioID(1);
        Config->SetNFSerie57(1);
        Config->SetNFSerie67(1);
    }
    void TearDown() override
    {
        Config.reset();
        TesteComDialogos::TearDown();
    }

    QString ValorConfig(const QString& campo)
    {
        TQuorDB db;
        QString v;
        db.getConfig(campo, v);
        return v;
    }
    void GravaConfig(const QString& campo, const QString& valor)
    {
        TQuorDB db;
        db.setConfig(campo, valor);
    }
    // Um texto do banco ("<NULL>" quando nulo).
    QString Texto(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        if (db.Query.Eof()) return QStringLiteral("<sem linha>");
        return db.Query.Fields(0).IsNull() ? QStringLiteral("<NULL>") : db.Query.Fields(0).AsString();
    }

    // CT-e novo gravado pelo modelo; devolve o ID (0 quando recusado).
    int NovoPeloModelo(int modelo = 57, std::shared_ptr<ICT>* saida = nullptr)
    {
        std::shared_ptr<ICT> ct;
        NovoCTModel()->preparaNovo(modelo, ct);
        int id = 0;
        NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar(id);
        if (saida) *saida = ct;
        return id;
    }
    bool Altera(const std::shared_ptr<ICT>& ct) { return NovoCTModel()->DefinirAcao(2).DefinirCT(ct).salvar(); }
    void MudaSituacao(int id, int situacao, int cStat = 0)
    {
        banco.Executa(
            QStringLiteral("UPDATE CTE SET SITUACAO = %1, CSTAT = %2 WHERE ID = %3").arg(situacao).arg(cStat).arg(id));
    }
    int Situacao(int id)
    {
        return int(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM CTE WHERE ID = %1").arg(id)));
    }
    int NumeroDe(int id) { return int(banco.Inteiro(QStringLiteral("SELECT NCT FROM CTE WHERE ID = %1").arg(id))); }
};
