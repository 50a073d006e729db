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
#include "issuing/cte/model.cte_filhos.h"
#include "issuing/mdfe/controller.mdf.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/mdfe/model.mdf_desc_doc.h"
#include "issuing/mdfe/model.mdf_filhos.h"
#include "issuing/mdfe/view.mdf_encerra.h"
#include "tests/support/CTeDeTeste.h"
#include "tests/support/CertificadosTeste.h"

#include <QTimeZone>

#include <functional>
#include <optional>

namespace transporte_test {

namespace {

class TransporteNaInstalacaoNova : public InstalacaoNova {
protected:
    int Inteiro(const QString& sql) { return Valor(sql).toInt(); }
    static Currency Digitado(const char* texto)
    {
        return Currency::DeTexto(QString::fromLatin1(texto), QLatin1Char(',')).value_or(Currency());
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
            // As grades da carga e dos documentos da tela: 1.234,5678 kg de
            // peso bruto e a NF-e do cliente.
            EXPECT_TRUE(NovoCTCargaModel()->adiciona(id, 1, QStringLiteral("PESO BRUTO"), Digitado("1234,5678")))
                << Dialogos();
            EXPECT_TRUE(NovoCTDocModel()->adicionaNFe(id, ChaveNFe(), QString(), QDate())) << Dialogos();
        }
        return id;
    }

    // O MDF-e rodoviário de carga própria (SP -> RJ, uma NF-e) como a tela
    // de edição grava: o rascunho com o número reservado ao abrir, as grades
    // do percurso e dos documentos, e Salvar com os campos digitados.
    int MDFeGravado()
    {
        const auto campos = [](IMDF& m) {
            m.SetTPEMIT(2);
            m.SetUFINI(QStringLiteral("SP"));
            m.SetUFFIM(QStringLiteral("RJ"));
            m.SetVEIC_PLACA(QStringLiteral("ABC1D23"));
            m.SetVEIC_TARA(5000);
            m.SetVEIC_CAP_KG(10000);
            m.SetVEIC_TPROD(3);
            m.SetVEIC_TPCAR(2);
            m.SetVEIC_UF(QStringLiteral("SP"));
            m.SetCUNID(1);
            m.SetQCARGA(Digitado("1000"));
            m.SetVCARGA(Digitado("5000,00"));
        };
        // Ao abrir a tela de um manifesto novo: o rascunho com os padrões.
        std::shared_ptr<IMDF> novo = NovoMDFModel()->novo();
        novo->SetID(0);
        novo->SetMODELO(58);
        novo->SetTPEMIT(2);
        novo->SetUFINI(QStringLiteral("SP"));
        int id = 0;
        EXPECT_TRUE(NovoMDFController()->MDF(novo).salvar(id)) << Dialogos();
        if (id <= 0) return 0;
        // Carregamento, condutor, descarga e a chave da NF-e, pelos botões das grades.
        EXPECT_TRUE(NovoMDFCarregaModel()->adiciona(id, 3550308, QStringLiteral("SÃO PAULO"))) << Dialogos();
        EXPECT_TRUE(NovoMDFCondutorModel()->adiciona(id, QStringLiteral("JOAO DA SILVA"),
                                                     QStringLiteral("529.982.247-25")))
            << Dialogos();
        int descarga = 0;
        EXPECT_TRUE(NovoMDFDescargaModel()->adiciona(id, 3304557, QStringLiteral("RIO DE JANEIRO"), descarga))
            << Dialogos();
        EXPECT_GT(descarga, 0);
        EXPECT_TRUE(NovoMDFDescDocModel()->adiciona(descarga, ChaveNFe())) << Dialogos();
        // Salvar: o registro gravado com os campos da tela.
        std::shared_ptr<IMDF> m = NovoMDFModel()->find(id);
        m->SetID(id);
        campos(*m);
        EXPECT_TRUE(NovoMDFController()->Modo(2).ID(id).MDF(m).salvar()) << Dialogos();
        return id;
    }

    // Os esquemas do tipo não achados na pasta padrão (a transmissão para aí).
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
        // Sem rede, os CFOP do CT-e vêm da lista que acompanha o programa.
        ASSERT_GT(Inteiro(QStringLiteral("SELECT COUNT(*) FROM CFOP WHERE COD IN (5353, 6353)")), 0)
            << "a primeira partida sem rede deixou a tabela CFOP sem os códigos do CT-e";
        const int id = CTeGravado(modelo);
        ASSERT_GT(id, 0) << Dialogos();
        dialogos.Limpa();
        // Com "Local Schemas" no padrão o CT-e acha os esquemas dele.
        ASSERT_TRUE(NovoCTController()->Transmite(id)) << Dialogos();
        EXPECT_FALSE(FaltamOsEsquemasDoTipo()) << Dialogos();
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
        EXPECT_FALSE(PDFsCom(chave, protocolo).isEmpty()) << "o DACTE sem impressora não virou PDF: " << Dialogos();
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

// O CT-e cancelado que volta pela importação (o arquivo dele e o do
// cancelamento, com as respostas sem assinatura, como a loja os guarda)
// entra à espera da consulta; o Consultar o dá como cancelado e guarda o
// protocolo de autorização que a resposta traz.
TEST_F(TransporteNaInstalacaoNova, CTeImportadoComOCancelamentoGuardaOProtocoloNoConsultar)
{
    const int id = CTeGravado(57);
    ASSERT_GT(id, 0) << Dialogos();
    dialogos.Limpa();
    ASSERT_TRUE(NovoCTController()->Transmite(id)) << Dialogos();
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("PRESTACAO NAO REALIZADA A PEDIDO DO TOMADOR"));
    ASSERT_TRUE(NovoCTController()->Cancela(id)) << Dialogos();
    const QString chave = Valor(QStringLiteral("SELECT CHAVE FROM CTE WHERE ID = %1").arg(id));
    ASSERT_EQ(chave.size(), 44);
    const QString protocolo = sefaz.Documento(chave).Protocolo;
    ASSERT_FALSE(protocolo.isEmpty());
    const QString arquivo = pasta.Arquivo(QStringLiteral("guardados/%1-cte.xml").arg(chave));
    pasta.Grava(QStringLiteral("guardados/%1-cte.xml").arg(chave),
                Valor(QStringLiteral("SELECT XML FROM CTE WHERE ID = %1").arg(id)).toUtf8());
    pasta.Grava(QStringLiteral("guardados/%1-cte-cancelado.xml").arg(chave),
                Valor(QStringLiteral("SELECT XML_CANCELADO FROM CTE WHERE ID = %1").arg(id)).toUtf8());
    ConfiaNaACDoCertificadoDeTeste();
    // o CT-e some do banco (a instalação perdida)
    {
        TQuorDB db;
        for (const char* sql : {"DELETE FROM DOC_ENVIOS WHERE ID_DOC = :ID AND MODELO = 57",
                                "DELETE FROM CTE WHERE ID = :ID"}) {
            db.Query.SetSQL(QString::fromLatin1(sql));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.ExecSQL();
        }
        db.Conexao.Commit();
    }

    dialogos.Limpa();
    dialogos.RespondeArquivos({arquivo}).RespondeConfirma(true);
    NovoCTController()->ImportaXML(57);
    const int importado = Inteiro(QStringLiteral("SELECT ID FROM CTE WHERE CHAVE = '%1'").arg(chave));
    ASSERT_GT(importado, 0) << Dialogos();

    dialogos.Limpa();
    EXPECT_TRUE(NovoCTController()->Consulta(importado)) << Dialogos();
    EXPECT_EQ(Valor(QStringLiteral("SELECT SITUACAO || '|' || CSTAT || '|' || COALESCE(NPROT, '') FROM CTE WHERE ID = %1")
                        .arg(importado)),
              QStringLiteral("4|101|%1").arg(protocolo))
        << Dialogos();
}

// O CT-e e o MDF-e que a autorizadora tem com outro conteúdo saem da
// situação pelo Importar XMLs do arquivo autorizado: ficam autorizados, com o
// mesmo registro, e são impressos.
TEST_F(TransporteNaInstalacaoNova, OutroConteudoSaiPeloArquivoAutorizado)
{
    ConfiaNaACDoCertificadoDeTeste();
    struct Caso {
        const char* tabela;
        int modelo;
        std::function<int()> grava;
        std::function<bool(int)> transmite, consulta, imprime, exclui;
        std::function<void()> importa;
    };
    const Caso casos[] = {
        {"CTE", 57, [this] { return CTeGravado(57); }, [](int id) { return NovoCTController()->Transmite(id); },
         [](int id) { return NovoCTController()->Consulta(id); }, [](int id) { return NovoCTController()->Imprime(id); },
         [](int id) { return NovoCTController()->Exclui(id); }, [] { NovoCTController()->ImportaXML(57); }},
        {"MDFE", 58, [this] { return MDFeGravado(); }, [](int id) { return NovoMDFController()->Transmite(id); },
         [](int id) { return NovoMDFController()->Consulta(id); },
         [](int id) { return NovoMDFController()->Imprime(id); }, [](int id) { return NovoMDFController()->Exclui(id); },
         [] { NovoMDFController()->ImportaXMLs(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        const QString tabela = QString::fromLatin1(c.tabela);
        const int id = c.grava();
        ASSERT_GT(id, 0) << Dialogos();
        dialogos.Limpa();
        ASSERT_TRUE(c.transmite(id)) << Dialogos();
        const QString chave = Valor(QStringLiteral("SELECT CHAVE FROM %1 WHERE ID = %2").arg(tabela).arg(id));
        ASSERT_EQ(chave.size(), 44);
        const QString protocolo = sefaz.Documento(chave).Protocolo;
        const QString autorizado = Valor(QStringLiteral("SELECT XML FROM %1 WHERE ID = %2").arg(tabela).arg(id));
        const QString digest = sefaz.Documento(chave).Digest;
        ASSERT_TRUE(autorizado.contains(QStringLiteral("<DigestValue>") + digest));
        const QString nome = QStringLiteral("guardados/%1-%2.xml").arg(chave, tabela.toLower());
        pasta.Grava(nome, autorizado.toUtf8());
        {
            TQuorDB db;
            db.Query.SetSQL(QStringLiteral("DELETE FROM DOC_ENVIOS WHERE ID_DOC = :ID AND MODELO = :MODELO"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.ParamByName(QStringLiteral("MODELO")).SetInteger(c.modelo);
            db.Query.ExecSQL();
            db.Query.SetSQL(QStringLiteral("UPDATE %1 SET XML = :XML WHERE ID = :ID").arg(tabela));
            db.Query.ParamByName(QStringLiteral("XML")).SetString(QString(autorizado).replace(
                QStringLiteral("<DigestValue>") + digest, QStringLiteral("<DigestValue>b3V0cm8gY29udGXDumRvIGFxdWk=")));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.ExecSQL();
            db.Conexao.Commit();
        }
        dialogos.Limpa();
        EXPECT_TRUE(c.consulta(id)) << Dialogos();
        ASSERT_EQ(Valor(QStringLiteral("SELECT SITUACAO FROM %1 WHERE ID = %2").arg(tabela).arg(id)),
                  QStringLiteral("7"))
            << Dialogos();
        // O digest da SEFAZ na mensagem como ela o registrou (Base64, com as minúsculas).
        EXPECT_TRUE(QString::fromStdString(Dialogos()).contains(digest)) << Dialogos();
        for (const auto& acao : {c.imprime, c.exclui}) {
            dialogos.Limpa();
            acao(id);
            EXPECT_TRUE(QString::fromStdString(Dialogos()).contains(QStringLiteral("Importar XMLs"))) << Dialogos();
        }

        // Um evento registrado da chave é do documento autorizado também:
        // fica com ele, com o mesmo ID.
        const QString eventos = tabela + QStringLiteral("_EVENTOS");
        const QString coluna = tabela == QLatin1String("CTE") ? QStringLiteral("ID_CTE") : QStringLiteral("ID_MDFE");
        const QString evento =
            Grava(QStringLiteral("INSERT INTO %1 (%2, TIPO, SEQUENCIA, CHAVE, NPROT, CSTAT, DESCR) VALUES "
                                 "(%3, 2, 1, '%4', '135260000000777', 135, 'EVENTO REGISTRADO') RETURNING ID")
                      .arg(eventos, coluna)
                      .arg(id)
                      .arg(chave));
        ASSERT_FALSE(evento.isEmpty());

        dialogos.Limpa();
        dialogos.RespondeArquivos({pasta.Arquivo(nome)}).RespondeConfirma(true);
        c.importa();
        EXPECT_EQ(Valor(QStringLiteral("SELECT ID || '|' || SITUACAO || '|' || NPROT FROM %1 WHERE CHAVE = '%2'")
                            .arg(tabela, chave)),
                  QStringLiteral("%1|2|%2").arg(id).arg(protocolo))
            << Dialogos();
        EXPECT_EQ(Valor(QStringLiteral("SELECT LIST(ID || ':' || NPROT) FROM %1 WHERE %2 = %3")
                            .arg(eventos, coluna)
                            .arg(id)),
                  evento + QStringLiteral(":135260000000777"));
        dialogos.Limpa();
        c.imprime(id);
        EXPECT_FALSE(PDFsCom(chave, protocolo).isEmpty()) << "o documento autorizado não foi impresso: " << Dialogos();
    }
}

// O CT-e que a autorizadora rejeita tem caminho: o aviso da partida, o
// Cancelar e o Excluir dizem que ele se corrige e se transmite de novo, e
// corrigido ele vai, é autorizado e deixa de ser pendente.
TEST_F(TransporteNaInstalacaoNova, CTeRejeitadoCorrigidoETransmitidoDeNovo)
{
    const int id = CTeGravado(57);
    ASSERT_GT(id, 0) << Dialogos();
    sefaz.AntesDeGravar = [](const TAutorizadoraEstrita::TPedido& p) -> std::optional<TRespostaHttps> {
        if (p.Servico != TAutorizadoraEstrita::TServico::Autorizacao || p.Familia != QLatin1String("CTe"))
            return std::nullopt;
        TRespostaHttps r;
        r.Corpo = QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><cteRecepcaoSincResult "
            "xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4\"><retCTe "
            "xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
            "<verAplic>SP-CTe-9</verAplic><cStat>531</cStat><xMotivo>Rejeicao: Total da BC ICMS difere do "
            "somatorio dos itens</xMotivo></retCTe></cteRecepcaoSincResult></soap:Body></soap:Envelope>");
        return r;
    };
    dialogos.Limpa();
    EXPECT_FALSE(NovoCTController()->Transmite(id)) << Dialogos();
    sefaz.AntesDeGravar = nullptr;
    ASSERT_EQ(Inteiro(QStringLiteral("SELECT SITUACAO FROM CTE WHERE ID = %1").arg(id)), 3) << Dialogos();
    EXPECT_EQ(NovoCTModel()->pendentes(57), 1);

    // A partida, o Cancelar e o Excluir mandam corrigir e transmitir, não o que a tela recusa.
    const QString partida = TPrincipalView::MensagemNFPendentes(0, 0, NovoCTModel()->pendentes(57), 0);
    EXPECT_TRUE(partida.contains(QStringLiteral("REJEITADO se corrigem"))) << partida.toStdString();
    EXPECT_FALSE(partida.contains(QStringLiteral("Cancele"))) << partida.toStdString();
    for (const auto& acao : {std::function<bool()>([id] { return NovoCTController()->Cancela(id); }),
                             std::function<bool()>([id] { return NovoCTController()->Exclui(id); })}) {
        dialogos.Limpa();
        EXPECT_FALSE(acao());
        const QString texto = QString::fromStdString(Dialogos());
        EXPECT_TRUE(texto.contains(QStringLiteral("REJEITADO"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("use Transmitir"))) << texto.toStdString();
    }
    EXPECT_EQ(sefaz.Quantos(TAutorizadoraEstrita::TServico::Evento), 0);

    // Corrigido na tela (o rejeitado é editável) e transmitido de novo.
    std::shared_ptr<ICT> ct;
    NovoCTModel()->find(id, ct);
    ASSERT_TRUE(ct);
    ct->SetXOBS(QStringLiteral("BASE DO ICMS CORRIGIDA"));
    dialogos.Limpa();
    EXPECT_TRUE(NovoCTController()->SetModelo(57).SetModo(2).SetID(id).SetCT(ct).Salva()) << Dialogos();
    dialogos.Limpa();
    ASSERT_TRUE(NovoCTController()->Transmite(id)) << Dialogos();
    const QString chave = Valor(QStringLiteral("SELECT CHAVE FROM CTE WHERE ID = %1").arg(id));
    EXPECT_EQ(Valor(QStringLiteral("SELECT SITUACAO || '|' || NPROT FROM CTE WHERE ID = %1").arg(id)),
              QStringLiteral("2|%1").arg(sefaz.Documento(chave).Protocolo));
    EXPECT_TRUE(sefaz.Documento(chave).Assinado.contains(QStringLiteral("BASE DO ICMS CORRIGIDA")));
    EXPECT_EQ(NovoCTModel()->pendentes(57), 0);
}

TEST_F(TransporteNaInstalacaoNova, MDFeEncerradoEOutroCancelado)
{
    const int encerrado = MDFeGravado();
    const int cancelado = MDFeGravado();
    ASSERT_GT(encerrado, 0);
    ASSERT_GT(cancelado, 0);
    // Os números que o modelo reservou: 1 e 2 da série 1.
    EXPECT_EQ(Valor(QStringLiteral("SELECT SERIE || '|' || NMDF FROM MDFE WHERE ID = %1").arg(encerrado)),
              QStringLiteral("1|1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT SERIE || '|' || NMDF FROM MDFE WHERE ID = %1").arg(cancelado)),
              QStringLiteral("1|2"));
    dialogos.Limpa();
    // Com "Local Schemas" no padrão o MDF-e acha os esquemas dele.
    ASSERT_TRUE(NovoMDFController()->Transmite(encerrado)) << Dialogos();
    EXPECT_FALSE(FaltamOsEsquemasDoTipo()) << Dialogos();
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
    EXPECT_FALSE(PDFsCom(chaveEncerrado, protocolo).isEmpty()) << "o DAMDFE sem impressora não virou PDF: " << Dialogos();
}

}  // namespace transporte_test
