#pragma once
// Apoio dos testes do CT-e na ponte: a empresa de teste, os schemas do CT-e,
// a autorizadora falsa do CT-e no ar e um CT-e gravado completo (a
// conferência passa), rodoviário SP -> RJ ou CT-e OS de fretamento.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsaCTe.h"
#include "tests/support/CTeDeTeste.h"

#include "data/QuorDB.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/cte/model.cte.h"
#include "platform/PastaPrograma.h"

#include <QTimeZone>

class CTePonteTeste : public TestePonte {
protected:
    void SetUp() override
    {
        TestePonte::SetUp();
        ASSERT_TRUE(sefaz.servidor.Ok()) << sefaz.servidor.Erro().toStdString();
        EmpresaCompleta();
        Config->SetNFRNTRC(QStringLiteral("12345678"));
        Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400"));
        SefazFalsaCTe::ApontaComponentesCTe(sefaz.servidor);
    }

    // Chave de NF-e válida para os documentos transportados.
    static QString ChaveNFe()
    {
        return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1,
                                 QDateTime(QDate(2024, 3, 1), QTime(8, 0), QTimeZone("America/Sao_Paulo")), 4567, 1,
                                 87654321, 55);
    }

    // CT-e gravado e completo; devolve o ID. O ajuste mexe no registro antes
    // de gravar.
    int CTeCompleto(int modelo = 57, const std::function<void(ICT&)>& ajuste = nullptr)
    {
        std::shared_ptr<ICT> ct;
        NovoCTModel()->preparaNovo(modelo, ct);
        PreencheCTeCompleto(*ct, modelo);
        if (ajuste) ajuste(*ct);
        int id = 0;
        EXPECT_TRUE(NovoCTModel()->DefinirAcao(1).DefinirCT(ct).salvar(id));
        if (modelo == 57) {
            banco.Executa(QStringLiteral("INSERT INTO CTE_CARGA (ID_CTE, CUNID, TPMED, QCARGA) VALUES (%1, 1, "
                                         "'PESO BRUTO', 1234.5678)")
                              .arg(id));
            banco.Executa(QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, CHAVE) VALUES (%1, 1, '%2')")
                              .arg(id)
                              .arg(ChaveNFe()));
        }
        return id;
    }

    int SituacaoCTe(int id) { return int(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM CTE WHERE ID = %1").arg(id))); }
    std::shared_ptr<ICT> LeCTe(int id)
    {
        std::shared_ptr<ICT> ct;
        NovoCTModel()->find(id, ct);
        return ct;
    }

    SefazFalsaCTe::TAutorizadoraCTe sefaz;
};
