#pragma once
// Apoio dos testes do CT-e na ponte: a empresa de teste, os schemas do CT-e,
// a autorizadora falsa do CT-e no ar e um CT-e gravado completo (a
// conferência passa), rodoviário SP -> RJ ou CT-e OS de fretamento.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsaCTe.h"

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
        ct->SetCFOP(QStringLiteral("5353"));
        ct->SetNATOP(QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE"));
        ct->SetCMUNENV(3550308);
        ct->SetXMUNENV(QStringLiteral("SAO PAULO"));
        ct->SetUFENV(QStringLiteral("SP"));
        ct->SetCMUNINI(3550308);
        ct->SetXMUNINI(QStringLiteral("SAO PAULO"));
        ct->SetUFINI(QStringLiteral("SP"));
        ct->SetCMUNFIM(3304557);
        ct->SetXMUNFIM(QStringLiteral("RIO DE JANEIRO"));
        ct->SetUFFIM(QStringLiteral("RJ"));
        ct->SetINDIETOMA(2);
        ct->SetTOMA_CNPJCPF(QStringLiteral("11222333000181"));
        ct->SetTOMA_XNOME(QStringLiteral("TOMADOR TESTE SA"));
        ct->SetTOMA_XLGR(QStringLiteral("AV PAULISTA"));
        ct->SetTOMA_NRO(QStringLiteral("1000"));
        ct->SetTOMA_XBAIRRO(QStringLiteral("BELA VISTA"));
        ct->SetTOMA_CMUN(3550308);
        ct->SetTOMA_XMUN(QStringLiteral("SAO PAULO"));
        ct->SetTOMA_UF(QStringLiteral("SP"));
        ct->SetTOMA_CEP(1310100);
        ct->SetVTPREST(Currency(1500));
        ct->SetVREC(Currency(1500));
        ct->SetICMS_CST(99);
        ct->SetICMS_INDSN(1);
        if (modelo == 57) {
            ct->SetREM_CNPJCPF(QStringLiteral("11222333000181"));
            ct->SetREM_XNOME(QStringLiteral("REMETENTE TESTE SA"));
            ct->SetREM_XLGR(QStringLiteral("AV PAULISTA"));
            ct->SetREM_NRO(QStringLiteral("100"));
            ct->SetREM_XBAIRRO(QStringLiteral("CENTRO"));
            ct->SetREM_CMUN(3550308);
            ct->SetREM_XMUN(QStringLiteral("SAO PAULO"));
            ct->SetREM_UF(QStringLiteral("SP"));
            ct->SetREM_CEP(1310100);
            ct->SetDEST_CNPJCPF(QStringLiteral("52998224725"));
            ct->SetDEST_XNOME(QStringLiteral("DESTINATARIO PESSOA FISICA"));
            ct->SetDEST_XLGR(QStringLiteral("RUA DO OUVIDOR"));
            ct->SetDEST_NRO(QStringLiteral("50"));
            ct->SetDEST_XBAIRRO(QStringLiteral("CENTRO"));
            ct->SetDEST_CMUN(3304557);
            ct->SetDEST_XMUN(QStringLiteral("RIO DE JANEIRO"));
            ct->SetDEST_UF(QStringLiteral("RJ"));
            ct->SetDEST_CEP(20040030);
            ct->SetPROPRED(QStringLiteral("ELETRONICOS"));
            ct->SetVCARGA(Currency(50000));
        } else {
            ct->SetTPSERV(6);
            ct->SetXDESCSERV(QStringLiteral("FRETAMENTO EVENTUAL"));
            ct->SetQCARGA(Currency(40));
            ct->SetTAF(QStringLiteral("123456789012"));
            ct->SetTPFRETAMENTO(1);
        }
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
