// Consulta, cancelamento e encerramento de um MDF-e já enviado, contra a
// autorizadora falsa: a situação a gravar pela resposta e pela situação
// anterior, o XML só quando a assinatura confere, os eventos que só a SEFAZ
// tinha, as recusas antes do envio e os eventos aceitos gravados.
#include "bridge/QuorDoxMDFe.h"
#include "issuing/mdfe/dbo.mdf_retorno.h"
#include "issuing/mdfe/model.mdf_evento.h"
#include "tests/bridge/SefazFalsaMDFe.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace md_fe_eventos_test {

using namespace SefazFalsaMDFe;

namespace {

// Event bodies as the fake authority returns them inside a query. The protocol is the one the
// cancellation request must carry for a manifest authorized here.
const QString EvCanc = QStringLiteral("<evCancMDFe><descEvento>Cancelamento</descEvento><nProt>935260000000001</nProt>"
                                      "<xJust>Manifesto emitido com erro de digitacao</xJust></evCancMDFe>");
// The date, cUF 33 and cMun 3304557 reappear in the query message and in the stored event, as
// 14/12/2026 and RJ.
const QString EvEnc = QStringLiteral("<evEncMDFe><descEvento>Encerramento</descEvento><nProt>935260000000001</nProt>"
                                     "<dtEnc>2026-12-14</dtEnc><cUF>33</cUF><cMun>3304557</cMun></evEncMDFe>");
// A kind of event that the system does not store; it serves to check that the query counts it and
// leaves it out.
const QString EvCondutor = QStringLiteral("<evIncCondutorMDFe><descEvento>Inclusao Condutor</descEvento><condutor>"
                                          "<xNome>MARIA</xNome><CPF>52998224725</CPF></condutor></evIncCondutorMDFe>");

// Starts from manifests really transmitted to the fake authority, then changes their state or the
// next answers to reach each case.
class MDFeEventos : public TestePonteMDFe {
protected:
    // Um manifesto autorizado pela autorizadora falsa (CHAVE, NPROT e XML gravados).
    int Autorizado()
    {
        const int id = MDFPronto();
        sefaz.envios = {sefaz.Autoriza()};
        TRetornoMDF r;
        // EXPECT and not ASSERT, because the fatal form returns without a value and would not
        // compile in a method that returns int. After this call sefaz.chave and sefaz.digest
        // belong to this manifest, so tests copy them before authorizing another.
        EXPECT_TRUE(dox->TransmiteMDFe(id, r)) << r.xMotivo.toStdString();
        return id;
    }
    void Situacao(int id, int situacao)
    {
        // Writes the state straight to the row, past the rules of the bridge; key, protocol and
        // XML stay as the authorization left them.
        banco.Executa(QStringLiteral("UPDATE MDFE SET SITUACAO = %1 WHERE ID = %2").arg(situacao).arg(id));
    }
    // Eventos gravados: "TIPO|DESCR|CSTAT".
    QStringList Eventos(int id)
    {
        QStandardItemModel dados;
        NovoMDFEventoModel()->get(dados, id);
        QStringList r;
        // Finds a column by its header, so the order of the columns in the model does not matter.
        // A missing name gives -1, hence an invalid index and an empty text, and the comparison
        // fails without a crash.
        auto col = [&dados](const char* nome) {
            for (int c = 0; c < dados.columnCount(); ++c)
                if (dados.headerData(c, Qt::Horizontal).toString() == QLatin1String(nome)) return c;
            return -1;
        };
        for (int l = 0; l < dados.rowCount(); ++l)
            r << QStringLiteral("%1|%2|%3")
                     .arg(dados.index(l, col("TIPO")).data().toString(), dados.index(l, col("DESCR")).data().toString(),
                          dados.index(l, col("CSTAT")).data().toString());
        return r;
    }
    // Counts all requests, of whatever kind. Tests compare it before and after a refusal to show
    // that nothing was sent.
    int Pedidos() { return sefaz.servidor.QuantidadeRequisicoes(); }
};

} // namespace

TEST_F(MDFeEventos, ConsultaDaASituacaoPelaRespostaEPelaAnterior)
{
    const int id = Autorizado();
    const QString chave = sefaz.chave;
    // The result depends on the earlier state, the cStat, the digest and the events returned. A
    // situacao of 0 means that the query gives no new state to write.
    struct Caso {
        const char* nome;
        int anterior;
        int cStat;
        bool mesmoDigest;
        QString eventos;
        int situacao;
        bool comXML;
        QString trecho; // parte esperada da mensagem
    };
    // The same cStat 100 leads to different results: 2 for an authorized manifest, 0 for one
    // already closed, 7 when the digest differs and 6 when a closing event comes along.
    const std::vector<Caso> casos = {
        {"autorizado segue autorizado", 2, 100, true, QString(), 2, true, QStringLiteral("cStat 100 - ")},
        {"encerrado não volta a autorizado", 6, 100, true, QString(), 0, false, QString()},
        {"217 num autorizado não mexe", 2, 217, true, QString(), 0, false, QStringLiteral("cStat 217 - ")},
        {"digest diferente: autorizado na SEFAZ com outro conteúdo, sem o XML", 2, 100, false, QString(), 7, false,
         QStringLiteral("a SEFAZ autorizou esta chave com OUTRO CONTEÚDO")},
        {"cancelado, com o evento que faltava", 2, 101, true, ProcEvento(chave, QStringLiteral("110111"), EvCanc, 135,
                                                                         QStringLiteral("935260000000055")),
         4, true, QStringLiteral("1 evento(s) que estavam só na SEFAZ foram registrados neste MDF-e.")},
        {"encerrado pelo evento; outro tipo não é gravado", 2, 100, true,
         ProcEvento(chave, QStringLiteral("110112"), EvEnc, 135, QStringLiteral("935260000000056")) +
             ProcEvento(chave, QStringLiteral("110114"), EvCondutor, 135, QStringLiteral("935260000000057")),
         6, true, QStringLiteral("Este MDF-e está ENCERRADO desde 14/12/2026, em RJ.")},
    };
    for (const Caso& c : casos) {
        // All cases reuse one manifest, so the earlier state is set again each time, while stored
        // events stay from case to case and are checked together at the end.
        Situacao(id, c.anterior);
        const QString digest = c.mesmoDigest ? sefaz.digest : QStringLiteral("b3V0cm8gZGlnZXN0byBxdWFscXVlcg==");
        const int cStat = c.cStat;
        const QString eventos = c.eventos;
        // The lambda outlives this round inside sefaz, so it captures copies and not the loop
        // variable.
        sefaz.consulta = [chave, cStat, digest, eventos] {
            return RetConsSit(chave, cStat, QStringLiteral("Motivo %1").arg(cStat), digest, eventos);
        };
        TRetornoMDF r;
        QString mensagem;
        // True means that the authority answered and the answer was understood, not that the
        // manifest is fine: the cases with 217 and with another digest return true as well.
        EXPECT_TRUE(dox->ConsultaMDFe(id, r, mensagem)) << c.nome << ": " << mensagem.toStdString();
        EXPECT_EQ(r.Situacao, c.situacao) << c.nome;
        EXPECT_EQ(!r.XML.isEmpty(), c.comXML) << c.nome;
        // Só a outra assinatura deixa o manifesto sem o XML guardado.
        EXPECT_EQ(r.SemArquivo, !c.mesmoDigest) << c.nome;
        EXPECT_TRUE(mensagem.contains(c.trecho)) << c.nome << ": " << mensagem.toStdString();
        EXPECT_EQ(r.Chave, chave);
        if (c.situacao == 4) {
            EXPECT_FALSE(r.XMLCancelado.isEmpty());
        }
        // The closing event decides here, since the cStat of this answer is still 100. The driver
        // event, 110114, is the one left over that the message counts.
        if (c.situacao == 6) {
            EXPECT_TRUE(r.Encerrado);
            EXPECT_EQ(r.EncUF, QStringLiteral("RJ"));
            EXPECT_EQ(r.EncCMun, 3304557);
            EXPECT_TRUE(r.XMLEncerrado.contains(QStringLiteral("110112")));
            EXPECT_TRUE(mensagem.contains(QStringLiteral("A SEFAZ tem ainda 1 evento(s) deste MDF-e que o sistema não "
                                                         "registra")));
        }
    }
    // Sorted because the order of the rows is not under test. Six queries leave exactly two
    // events, the cancellation as type 1 and the closing as type 2, with the driver event absent.
    QStringList eventos = Eventos(id);
    eventos.sort();
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("1|MANIFESTO EMITIDO COM ERRO DE DIGITACAO|135"),
                                    QStringLiteral("2|ENCERRADO EM 14/12/2026, RJ (IBGE 3304557)|135")}));
    // A consulta não grava o MDF-e: quem chama grava.
    EXPECT_EQ(Linha(id)->GetSITUACAO(), smAutorizado);
    EXPECT_EQ(Linha(id)->GetCSTAT(), 100);
}

TEST_F(MDFeEventos, ConsultaDeDuplicidadeESemChave)
{
    // A valid key with number 77, standing for the document that already took the numbering.
    const QString outra = MontarChaveAcesso(35, QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone("America/Sao_Paulo")),
                                            TCertificadosTeste::CNPJEmpresa(), 1, 77, 1, 10000002, 58);
    // The manifest is rejected with 204 and the other key appears just inside the reason text, so
    // the query has to take it from there.
    const int id = MDFPronto(3, QStringLiteral("CSTAT, XMOTIVO"),
                             QStringLiteral("204, 'REJEICAO: DUPLICIDADE DE MDF-E [CHMDFE: %1]'").arg(outra));
    sefaz.consulta = [outra] { return RetConsSit(outra, 100, QStringLiteral("Autorizado"), QStringLiteral("eA==")); };
    TRetornoMDF r;
    QString mensagem;
    EXPECT_TRUE(dox->ConsultaMDFe(id, r, mensagem)) << mensagem.toStdString();
    // Proves that the key from the message was the one sent to the authority.
    EXPECT_EQ(sefaz.chaveConsultada, outra);
    // Authorization of the other document must not pass to this manifest, so there is no state to
    // write even though the answer was 100.
    EXPECT_EQ(r.Situacao, 0);
    EXPECT_TRUE(mensagem.contains(QStringLiteral("JÁ OCUPOU a sua numeração (chave ") + outra)) << mensagem.toStdString();
    EXPECT_TRUE(Eventos(id).isEmpty());

    // Rejected, with neither a key nor anything to rebuild it from: the query is refused.
    const int semNada = MDFPronto(3);
    EXPECT_FALSE(dox->ConsultaMDFe(semNada, r, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Não há chave de acesso gravada neste MDF-e para consultar na SEFAZ.\r\n"
                                       "Sem chave, e sem XML nem data de emissão para refazê-la, não há o que perguntar."));
    // A draft is refused for its state, with a different message from the one about the missing
    // key.
    EXPECT_FALSE(dox->ConsultaMDFe(MDFPronto(0), r, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Só dá para consultar MDF-e que já foi enviado à SEFAZ."));
}

TEST_F(MDFeEventos, CancelamentoPelaJustificativaEEventoGravado)
{
    const int id = Autorizado();
    const QString chave = sefaz.chave;
    // Taken after the authorization, which made requests of its own.
    const int antes = Pedidos();
    QString mensagem;
    // The lengths just outside the limits of 15 and 255.
    for (const int tamanho : {14, 256}) {
        EXPECT_FALSE(dox->CancelaMDFe(id, QString(tamanho, QLatin1Char('x')), mensagem));
        EXPECT_EQ(mensagem, QStringLiteral("A justificativa do cancelamento tem de ter de 15 a 255 caracteres."));
    }
    EXPECT_EQ(Pedidos(), antes);

    sefaz.evento = [chave](const QString&) {
        return RetEvento(chave, QStringLiteral("110111"), 135, QStringLiteral("Evento registrado e vinculado a MDF-e"));
    };
    // The opening text has 51 characters, and 204 letters complete the limit of 255. Two of them
    // are accented and take two bytes each in UTF-8, so a limit counted in bytes would see 257 and
    // refuse it.
    const QString justificativa = QStringLiteral("Manifesto emitido em duplicidade, ação do operador ") +
                                  QString(255 - 51, QLatin1Char('z'));
    ASSERT_EQ(justificativa.size(), 255);
    // Three outer spaces bring the text to 258 characters. It is accepted just because the spaces
    // are trimmed before the length is checked.
    EXPECT_TRUE(dox->CancelaMDFe(id, QStringLiteral("  ") + justificativa + QStringLiteral(" "), mensagem))
        << mensagem.toStdString() << QStringList(sefaz.servidor.Recusas()).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mensagem, QStringLiteral("cStat 135 - Evento registrado e vinculado a MDF-e"));
    EXPECT_EQ(sefaz.servidor.Recusas().size(), 0);
    ASSERT_EQ(sefaz.pedidosEvento.size(), 1);
    EXPECT_TRUE(sefaz.pedidosEvento[0].contains(QStringLiteral("<tpEvento>110111</tpEvento>")));
    EXPECT_TRUE(sefaz.pedidosEvento[0].contains(QStringLiteral("<nProt>935260000000001</nProt>")));
    // The event is stored with the trimmed text in upper case, accented letters included.
    EXPECT_EQ(Eventos(id), QStringList{QStringLiteral("1|") + justificativa.toUpper() + QStringLiteral("|135")});

    // Encerrado ou não autorizado: nada sai.
    Situacao(id, 6);
    // The same valid justification is used for both refusals, so the state alone explains them.
    EXPECT_FALSE(dox->CancelaMDFe(id, justificativa, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Este MDF-e está ENCERRADO — manifesto encerrado não se cancela."));
    Situacao(id, 3);
    EXPECT_FALSE(dox->CancelaMDFe(id, justificativa, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Somente MDF-e AUTORIZADO pode ser cancelado."));
    // Still the single request from the accepted cancellation.
    EXPECT_EQ(sefaz.pedidosEvento.size(), 1);
}

// O cancelamento ou o encerramento cuja resposta se perdeu (ou que a SEFAZ
// recusou por já ter o evento, numa nova tentativa) é conferido pela consulta
// da chave: registrado lá, o evento entra no MDF-e e o pedido vale como feito;
// ausente, nada é gravado e dá para enviar de novo.
TEST_F(MDFeEventos, EventoSemRespostaOuDuplicadoConferidoPelaConsulta)
{
    // respostaEvento is what the event request gets back, and naSefaz says whether the later query
    // shows the event. The second decides the expected result, whatever the first was.
    struct Caso {
        const char* nome;
        bool encerramento;
        int respostaEvento; // 0: resposta perdida
        bool naSefaz;
        QString trecho;
        bool oficial = false; // a consulta no leiaute oficial (senão, a forma antiga)
    };
    const std::vector<Caso> casos = {
        {"cancelamento perdido, registrado", false, 0, true, QStringLiteral("A consulta do MDF-e confirmou")},
        {"cancelamento perdido, ausente", false, 0, false, QStringLiteral("não traz este evento")},
        {"cancelamento repetido (631), registrado", false, 631, true, QStringLiteral("A consulta do MDF-e confirmou")},
        {"encerramento perdido, registrado", true, 0, true, QStringLiteral("A consulta do MDF-e confirmou")},
        {"encerramento repetido (573), registrado", true, 573, true, QStringLiteral("A consulta do MDF-e confirmou")},
        {"cancelamento perdido, registrado (leiaute oficial)", false, 0, true,
         QStringLiteral("A consulta do MDF-e confirmou"), true},
        {"encerramento perdido, registrado (leiaute oficial)", true, 0, true,
         QStringLiteral("A consulta do MDF-e confirmou"), true},
    };
    // The date in the state's time zone, not in UTC: at 22:00 in São Paulo UTC is already on the
    // next day, and a closing date in the future is refused.
    const QDateTime hoje = DataHoraNaUF(QStringLiteral("SP"), QDateTime::currentDateTimeUtc());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new manifest for each case, so the event count below starts from zero.
        const int id = Autorizado();
        const QString chave = sefaz.chave;
        const QString digest = sefaz.digest;
        const QString tp = c.encerramento ? QStringLiteral("110112") : QStringLiteral("110111");
        const int resposta = c.respostaEvento;
        sefaz.evento = [chave, tp, resposta](const QString&) {
            // Closes the connection without answering: the authority received the request, but the
            // sender cannot know what became of it.
            if (resposta == 0) {
                TRespostaHttps r;
                r.FecharSemResposta = true;
                return r;
            }
            return RetEvento(chave, tp, resposta, QStringLiteral("Rejeicao: Duplicidade de evento"));
        };
        // An empty text makes the query return the manifest without events, as if the request had
        // never been registered.
        QString evento = c.naSefaz ? ProcEvento(chave, tp, c.encerramento ? EvEnc : EvCanc, 135,
                                                QStringLiteral("935260000000099"))
                                   : QString();
        if (c.oficial && !evento.isEmpty()) {
            // Cada procEventoMDFe da consulta com um filho só, o evento processado.
            evento.replace(0, int(evento.indexOf(QLatin1Char('>'))),
                           QStringLiteral("<procEventoMDFe versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\""));
            // The outer element has the same name as the processed event inside it, so the code
            // that reads the answer has to tell the two levels apart.
            evento = QStringLiteral("<procEventoMDFe versao=\"3.00\">") + evento + QStringLiteral("</procEventoMDFe>");
        }
        // The status stays 100 even when the event is registered, so the confirmation can come
        // just from the event in the answer.
        sefaz.consulta = [chave, digest, evento] {
            return RetConsSit(chave, 100, QStringLiteral("Autorizado o uso do MDF-e"), digest, evento);
        };
        QString mensagem;
        const bool ok = c.encerramento ? dox->EncerraMDFe(id, 33, hoje, 3304557, mensagem)
                                       : dox->CancelaMDFe(id, QStringLiteral("Justificativa de teste com 30 letras"),
                                                          mensagem);
        // Succeeds exactly when the query shows the event. Neither a lost answer nor a duplicate
        // rejection settles the matter alone.
        EXPECT_EQ(ok, c.naSefaz) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(c.trecho)) << mensagem.toStdString();
        // Registrado na SEFAZ: a mensagem do sucesso não diz que nada foi
        // alterado nem manda tentar de novo.
        if (c.naSefaz) {
            EXPECT_FALSE(mensagem.contains(QStringLiteral("nada foi alterado"))) << mensagem.toStdString();
        }
        EXPECT_EQ(Eventos(id).size(), c.naSefaz ? 1 : 0) << Eventos(id).join(QLatin1Char(';')).toStdString();
        if (c.naSefaz) {
            // Guardado o evento processado (o pedido e o registro), sem o invólucro da consulta.
            TQuorDB db;
            db.OpenSQL(QStringLiteral("SELECT XML FROM MDFE_EVENTOS WHERE ID_MDFE = %1").arg(id));
            // Without a row the text is empty and the checks below fail, instead of reading a
            // field that is not there.
            const QString xml = db.Query.Eof() ? QString() : db.Query.Fields(0).AsString();
            EXPECT_TRUE(xml.startsWith(QStringLiteral("<procEventoMDFe"))) << xml.left(200).toStdString();
            // The closing tag has a slash after "<" and is not counted, so 1 means a single level:
            // in the official layout the wrapper was removed and the inner element kept.
            EXPECT_EQ(xml.count(QStringLiteral("<procEventoMDFe")), 1) << xml.left(200).toStdString();
            EXPECT_TRUE(xml.contains(QStringLiteral("<eventoMDFe"))) << xml.toStdString();
        }
    }
}

TEST_F(MDFeEventos, FalhaLocalNoEventoNaoPassaPorFaltaDeResposta)
{
    const int id = Autorizado();
    const int antes = Pedidos();
    // Changed after the authorization, which needs the right password. From here on the failure
    // happens on this side, before a request leaves.
    Config->SetNFSenhaCert(QStringLiteral("senha-errada"));
    QString mensagem;
    EXPECT_FALSE(dox->CancelaMDFe(id, QStringLiteral("Justificativa de teste com 30 letras"), mensagem));
    const QStringList linhas = mensagem.split(QStringLiteral("\r\n"));
    // Stops the test when there are fewer than three lines, since linhas[2] is read below.
    ASSERT_GE(linhas.size(), 3) << mensagem.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("A SEFAZ não respondeu ao cancelamento."));
    EXPECT_EQ(linhas[1], QStringLiteral("Confira a internet e tente de novo — nada foi alterado neste MDF-e."));
    EXPECT_FALSE(linhas[2].trimmed().isEmpty()); // o motivo de verdade
    // The count includes queries: a local failure must not trigger the check made after a lost
    // answer, as there is nothing at the authority to look for.
    EXPECT_EQ(Pedidos(), antes);
    EXPECT_TRUE(Eventos(id).isEmpty());
}

TEST_F(MDFeEventos, EncerramentoConfereUFMunicipioEDataEGravaOEvento)
{
    const int id = Autorizado();
    const QString chave = sefaz.chave;
    const QDateTime hoje = DataHoraNaUF(QStringLiteral("SP"), QDateTime::currentDateTimeUtc());
    const int antes = Pedidos();
    // Each row gives one closing request that has to be refused and the exact message expected for
    // it.
    struct Caso {
        int cUF, cMun;
        QDateTime data;
        QString mensagem;
    };
    // Each row breaks one rule: a municipality of SP with the UF of RJ, a cUF just below 11, a
    // code with 6 digits, tomorrow's date and no date. The code 1000000 starts with 10 to match
    // its UF, leaving the UF as the fault.
    const std::vector<Caso> recusas = {
        {33, 3550308, hoje, QStringLiteral("O município de encerramento não pertence à UF informada.")},
        {10, 1000000, hoje, QStringLiteral("UF de encerramento inválida — o cUF é o código IBGE da UF, de 11 a 53.")},
        {33, 330455, hoje, QStringLiteral("Município de encerramento inválido — o código IBGE tem 7 dígitos.")},
        {33, 3304557, hoje.addDays(1), QStringLiteral("A data do encerramento não pode ser no futuro.")},
        {33, 3304557, QDateTime(), QStringLiteral("Informe a data do encerramento.")},
    };
    QString mensagem;
    for (const Caso& c : recusas) {
        EXPECT_FALSE(dox->EncerraMDFe(id, c.cUF, c.data, c.cMun, mensagem));
        EXPECT_EQ(mensagem, c.mensagem);
    }
    // All five refusals happen before sending.
    EXPECT_EQ(Pedidos(), antes);

    sefaz.evento = [chave](const QString&) {
        return RetEvento(chave, QStringLiteral("110112"), 135, QStringLiteral("Evento registrado e vinculado a MDF-e"));
    };
    EXPECT_TRUE(dox->EncerraMDFe(id, 33, hoje, 3304557, mensagem)) << mensagem.toStdString();
    ASSERT_EQ(sefaz.pedidosEvento.size(), 1);
    EXPECT_TRUE(sefaz.pedidosEvento[0].contains(QStringLiteral("<cMun>3304557</cMun>")));
    // The optional tag for closing by a third party must not appear in an ordinary closing.
    EXPECT_FALSE(sefaz.pedidosEvento[0].contains(QStringLiteral("indEncPorTerceiro")));
    // The description is built from the date, the UF derived from cUF 33 and the municipality
    // code, with the date in day/month/year.
    EXPECT_EQ(Eventos(id), QStringList{QStringLiteral("2|ENCERRADO EM %1, RJ (IBGE 3304557)|135")
                                           .arg(hoje.date().toString(QStringLiteral("dd/MM/yyyy")))});
    // The state is set by hand before trying the same closing again, which is then refused for the
    // state alone.
    Situacao(id, 6);
    EXPECT_FALSE(dox->EncerraMDFe(id, 33, hoje, 3304557, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Este MDF-e já está ENCERRADO."));
}

}  // namespace md_fe_eventos_test
