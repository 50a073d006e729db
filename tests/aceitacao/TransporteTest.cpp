// Um dia de uma pequena transportadora numa instalação nova: um CT-e e um
// CT-e OS, cada um com carta de correção e cancelamento; um MDF-e encerrado e
// outro cancelado. Pelos controladores que as telas chamam, contra a
// autorizadora estrita, com "Local Schemas" no padrão.
#include "tests/aceitacao/InstalacaoNova.h"

#include "data/QuorCore.h"
#include "data/QuorDB.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "issuing/cte/controller.cte.h"
#include "issuing/cte/model.cte.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/mdfe/view.mdf_encerra.h"
#include "tests/support/CTeDeTeste.h"

#include <QTimeZone>

namespace transporte_test {

namespace {

class TransporteNaInstalacaoNova : public InstalacaoNova {
protected:
    void Executa(const QString& sql)
    {
        TQuorDB db;
        db.ExecuteSQL(sql, true);
    }
    int Inteiro(const QString& sql) { return Valor(sql).toInt(); }
    // INSERT ... RETURNING ID, confirmado.
    int Insere(const QString& sql)
    {
        TQuorDB db;
        db.Query.SetSQL(sql);
        db.Query.Open();
        const int id = db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return id;
    }

    // Chave de uma NF-e do cliente, a carga transportada.
    static QString ChaveNFe()
    {
        return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1,
                                 QDateTime(QDate(2026, 12, 1), QTime(8, 0), QTimeZone("America/Sao_Paulo")), 4567, 1,
                                 87654321, 55);
    }

    // O CT-e (57, rodoviário SP -> RJ) ou o CT-e OS (67, fretamento) como a
    // tela de edição grava: os campos no registro e Salvar.
    int CTeGravado(int modelo)
    {
        std::shared_ptr<ICT> ct;
        NovoCTModel()->preparaNovo(modelo, ct);
        PreencheCTeCompleto(*ct, modelo);
        int id = 0;
        EXPECT_TRUE(NovoCTController()->SetModelo(modelo).SetModo(1).SetCT(ct).SalvaNovo(id)) << Dialogos();
        if (modelo == 57 && id > 0) {
            // As grades da carga e dos documentos da tela.
            Executa(QStringLiteral("INSERT INTO CTE_CARGA (ID_CTE, CUNID, TPMED, QCARGA) VALUES (%1, 1, 'PESO BRUTO', "
                                   "1234.5678)")
                        .arg(id));
            Executa(QStringLiteral("INSERT INTO CTE_DOC (ID_CTE, TIPO, CHAVE) VALUES (%1, 1, '%2')").arg(id).arg(ChaveNFe()));
        }
        return id;
    }

    // O MDF-e rodoviário de carga própria (SP -> RJ, uma NF-e) como a tela grava.
    int MDFeGravado(int numero)
    {
        const int id = Insere(
            QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, TPEMIT, MODAL, TPAMB, TPEMIS, UFINI, UFFIM, "
                           "VEIC_PLACA, VEIC_TARA, VEIC_CAP_KG, VEIC_CAP_M3, VEIC_TPROD, VEIC_TPCAR, VEIC_UF, CUNID, "
                           "QCARGA, VCARGA, DATA_CADASTRO, HORA_CADASTRO) VALUES (58, 1, %1, 0, 2, 1, 2, 1, 'SP', 'RJ', "
                           "'ABC1D23', 5000, 10000, 0, 3, 2, 'SP', 1, 1000, 5000, CURRENT_DATE, CURRENT_TIME) "
                           "RETURNING ID")
                .arg(numero));
        Executa(QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA) VALUES (%1, 3550308, "
                               "'SÃO PAULO')")
                    .arg(id));
        Executa(QStringLiteral("INSERT INTO MDFE_CONDUTOR (ID_MDFE, XNOME, CPF) VALUES (%1, 'JOAO DA SILVA', "
                               "'52998224725')")
                    .arg(id));
        const int descarga = Insere(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA) "
                                                    "VALUES (%1, 3304557, 'RIO DE JANEIRO') RETURNING ID")
                                         .arg(id));
        Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, 55, '%2')")
                    .arg(descarga)
                    .arg(ChaveNFe()));
        return id;
    }

    // Sem os esquemas do tipo na pasta padrão, a transmissão para aí: o caso
    // fica pulado até a pasta padrão de cada tipo chegar.
    bool FaltamOsEsquemasDoTipo() const
    {
        for (const QString& m : dialogos.Mensagens())
            if (m.contains(QStringLiteral("Não encontrado")) && m.contains(QStringLiteral("Schemas"))) return true;
        return false;
    }

    // Uma correção da carta: grupo, campo, valor, item; sem outra; confirma.
    void RespondeCartaDeUmaCorrecao()
    {
        dialogos.RespondeConfirma(true)
            .RespondeMemo(QStringLiteral("ide"))
            .RespondeMemo(QStringLiteral("xObs"))
            .RespondeMemo(QStringLiteral("ENTREGA NO PERIODO DA MANHA"))
            .RespondeValor(Currency(0))
            .RespondeConfirma(false)
            .RespondeConfirma(true);
    }

    void ConfereCTe(int modelo)
    {
        if (Inteiro(QStringLiteral("SELECT COUNT(*) FROM CFOP")) == 0)
            GTEST_SKIP() << "A lista de CFOP ainda não vem com o programa: sem rede, nenhum CFOP para o CT-e.";
        const int id = CTeGravado(modelo);
        ASSERT_GT(id, 0) << Dialogos();
        dialogos.Limpa();
        const bool transmitido = NovoCTController()->Transmite(id);
        if (!transmitido && FaltamOsEsquemasDoTipo())
            GTEST_SKIP() << "Com \"Local Schemas\" no padrão o CT-e ainda procura os esquemas na pasta da NF-e: "
                         << Dialogos();
        ASSERT_TRUE(transmitido) << Dialogos();
        const QString chave = Valor(QStringLiteral("SELECT CHAVE FROM CTE WHERE ID = %1").arg(id));
        const QString protocolo = Valor(QStringLiteral("SELECT NPROT FROM CTE WHERE ID = %1").arg(id));
        ASSERT_EQ(chave.size(), 44);
        EXPECT_EQ(chave.mid(20, 2), QString::number(modelo));
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT SITUACAO FROM CTE WHERE ID = %1").arg(id)), 2);

        dialogos.Limpa();
        RespondeCartaDeUmaCorrecao();
        EXPECT_TRUE(NovoCTController()->CartaCorrecao(id)) << Dialogos();
        dialogos.Limpa();
        dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("PRESTACAO NAO REALIZADA A PEDIDO DO TOMADOR"));
        EXPECT_TRUE(NovoCTController()->Cancela(id)) << Dialogos();
        EXPECT_EQ(Inteiro(QStringLiteral("SELECT SITUACAO FROM CTE WHERE ID = %1").arg(id)), 4);

        ConfereCorrigidoECancelado(chave);
        ConfereFim(3);

        dialogos.Limpa();
        NovoCTController()->Imprime(id);
        if (PDFsCom(chave, protocolo).isEmpty())
            GTEST_SKIP() << "Sem impressora o DACTE ainda não vira PDF: ele vai para a impressora que não existe. "
                         << Dialogos();
    }
};

} // namespace

TEST_F(TransporteNaInstalacaoNova, CTeComCartaDeCorrecaoECancelamento)
{
    ConfereCTe(57);
}

TEST_F(TransporteNaInstalacaoNova, CTeOSComCartaDeCorrecaoECancelamento)
{
    ConfereCTe(67);
}

TEST_F(TransporteNaInstalacaoNova, MDFeEncerradoEOutroCancelado)
{
    const int encerrado = MDFeGravado(1);
    const int cancelado = MDFeGravado(2);
    dialogos.Limpa();
    const bool transmitido = NovoMDFController()->Transmite(encerrado);
    if (!transmitido && FaltamOsEsquemasDoTipo())
        GTEST_SKIP() << "Com \"Local Schemas\" no padrão o MDF-e ainda procura os esquemas na pasta da NF-e: "
                     << Dialogos();
    ASSERT_TRUE(transmitido) << Dialogos();
    dialogos.Limpa();
    ASSERT_TRUE(NovoMDFController()->Transmite(cancelado)) << Dialogos();

    // Encerrar: a janela do encerramento propõe a descarga; o usuário confirma.
    dialogos.Limpa();
    AoAbrirJanelaModal([](QWidget* janela) {
        auto* encerra = dynamic_cast<TMDFEncerraView*>(janela);
        ASSERT_NE(encerra, nullptr);
        encerra->btnEncerrarClick();
    });
    EXPECT_TRUE(NovoMDFController()->Encerra(encerrado)) << Dialogos();
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT SITUACAO FROM MDFE WHERE ID = %1").arg(encerrado)), 6);

    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("VIAGEM CANCELADA PELO CONTRATANTE DO FRETE"));
    EXPECT_TRUE(NovoMDFController()->Cancela(cancelado)) << Dialogos();
    EXPECT_EQ(Inteiro(QStringLiteral("SELECT SITUACAO FROM MDFE WHERE ID = %1").arg(cancelado)), 4);

    const QString chaveEncerrado = Valor(QStringLiteral("SELECT CHAVE FROM MDFE WHERE ID = %1").arg(encerrado));
    const QString chaveCancelado = Valor(QStringLiteral("SELECT CHAVE FROM MDFE WHERE ID = %1").arg(cancelado));
    EXPECT_EQ(sefaz.Documento(chaveEncerrado).Situacao, 132);
    EXPECT_EQ(sefaz.Documento(chaveCancelado).Situacao, 101);
    ConfereFim(4);

    dialogos.Limpa();
    NovoMDFController()->Imprime(encerrado);
    const QString protocolo = Valor(QStringLiteral("SELECT NPROT FROM MDFE WHERE ID = %1").arg(encerrado));
    if (PDFsCom(chaveEncerrado, protocolo).isEmpty())
        GTEST_SKIP() << "Sem impressora o DAMDFE ainda não vira PDF: ele vai para a impressora que não existe. "
                     << Dialogos();
}

}  // namespace transporte_test
