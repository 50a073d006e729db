// Cancelamento e carta de correção do CT-e pela ponte, contra a autorizadora
// falsa: o evento registrado fica gravado, a rejeição não grava nada, a
// resposta perdida (ou 573) é decidida pela consulta da chave e as recusas
// acontecem antes de qualquer pedido.
#include "tests/bridge/CTePonteApoio.h"

#include "bridge/QuorDoxCTe.h"
#include "issuing/cte/model.cte_evento.h"
#include "tests/support/ValidaPedidoSefaz.h"

#include <QRegularExpression>

namespace c_te_eventos_test {

namespace {

using SefazFalsaCTe::Soap;
using SefazFalsaCTe::TAutorizadoraCTe;

// Text of the first element with exactly this name and no attributes, or an empty string if there
// is none. Since it stops at the next "<", it suits elements that hold plain text, and with
// repeated tags it sees the first.
QString Tag(const QString& texto, const QString& nome)
{
    return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).match(texto).captured(1);
}

// infEvento da resposta ao evento do pedido, com o cStat dado.
QString InfRetorno(const QString& pedido, int cStat)
{
    // The reply echoes the key, type and sequence of the request, so the bridge can match them.
    // Only 135 adds the registration date and a protocol, whose last two digits are the sequence:
    // 1 gives 135260000009901 and 2 gives 135260000009902.
    const int seq = Tag(pedido, QStringLiteral("nSeqEvento")).toInt();
    return QStringLiteral("<infEvento><tpAmb>2</tpAmb><verAplic>SP-CTe-9</verAplic><cOrgao>35</cOrgao><cStat>%1"
                          "</cStat><xMotivo>Motivo %1</xMotivo><chCTe>%2</chCTe><tpEvento>%3</tpEvento><xEvento>"
                          "Evento</xEvento><nSeqEvento>%4</nSeqEvento>")
               .arg(cStat)
               .arg(Tag(pedido, QStringLiteral("chCTe")), Tag(pedido, QStringLiteral("tpEvento")))
               .arg(seq) +
           (cStat == 135 ? QStringLiteral("<dhRegEvento>2026-12-13T10:00:05-03:00</dhRegEvento><nProt>1352600000099%1"
                                          "</nProt>")
                               .arg(seq, 2, 10, QLatin1Char('0'))
                         : QString()) +
           QStringLiteral("</infEvento>");
}

// The same event return inside the SOAP envelope, as the direct reply to the request; any cStat
// can be simulated.
TRespostaHttps RetEvento(const QString& pedido, int cStat)
{
    return Soap(QStringLiteral("cteRecepcaoEventoResult"),
                QStringLiteral("<retEventoCTe %1 versao=\"4.00\">").arg(SefazFalsaCTe::NS) + InfRetorno(pedido, cStat) +
                    QStringLiteral("</retEventoCTe>"));
}

// procEventoCTe como a consulta traz: o evento do pedido com o registro.
QString ProcEvento(const QString& pedido)
{
    // The pattern crosses line breaks, so the event is copied exactly as it was sent, with
    // everything inside it.
    const QString evento =
        QRegularExpression(QStringLiteral("<eventoCTe[\\s\\S]*</eventoCTe>")).match(pedido).captured(0);
    // The return is always 135, whatever the direct reply was: this stands for what SEFAZ has on
    // record even when the sender got silence or a 573.
    return QStringLiteral("<procEventoCTe versao=\"4.00\">") + evento +
           QStringLiteral("<retEventoCTe versao=\"4.00\">") + InfRetorno(pedido, 135) +
           QStringLiteral("</retEventoCTe></procEventoCTe>");
}

// O mesmo no leiaute oficial da consulta: cada procEventoCTe da resposta com
// um filho só, o evento processado.
QString ProcEventoOficial(const QString& pedido)
{
    QString processado = ProcEvento(pedido);
    // Replaces the opening tag up to, but not including, its ">", so the inner element gains the
    // namespace while its content stays the same.
    processado.replace(0, int(processado.indexOf(QLatin1Char('>'))),
                       QStringLiteral("<procEventoCTe versao=\"4.00\" %1").arg(SefazFalsaCTe::NS));
    // The outer element has the same name as the inner one. That is why the code reading it must
    // take the inner one, and why a later test counts the tag in the stored XML.
    return QStringLiteral("<procEventoCTe versao=\"4.00\">") + processado + QStringLiteral("</procEventoCTe>");
}

// Puts CT-es straight into the authorised state through SQL and reads the recorded events back
// from the database, so the tests check what was stored and not just the returned message.
class CTeEventosTeste : public CTePonteTeste {
protected:
    // CT-e autorizado de partida: chave e protocolo gravados.
    int Autorizado(const QString& nprot = QStringLiteral("135260000000001"), bool comChave = true)
    {
        const int id = CTeCompleto();
        // The number inside the key is 100 plus the ID, so each CT-e gets its own key while the
        // other parts stay fixed.
        const QString chave =
            MontarChaveAcesso(35, Tools->LimpaDoc(Config->GetCNPJ()), 1,
                              QDateTime(QDate(2026, 12, 13), QTime(9, 0), QTimeZone("America/Sao_Paulo")), 100 + id, 1,
                              12345678, 57);
        // The quotes travel with the values instead of sitting in the SQL, so a missing key or
        // protocol becomes a real NULL and not the text 'NULL'.
        banco.Executa(QStringLiteral("UPDATE CTE SET SITUACAO = 2, TPAMB = 2, CHAVE = %1, NPROT = %2 WHERE ID = %3")
                          .arg(comChave ? QStringLiteral("'") + chave + QStringLiteral("'") : QStringLiteral("NULL"),
                               nprot.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'") + nprot +
                                                                             QStringLiteral("'"))
                          .arg(id));
        return id;
    }
    // "tipo/sequência/cStat/protocolo" de cada evento gravado do CT-e.
    QStringList Eventos(int id)
    {
        QStringList l;
        TQuorDB db;
        // Ordered by ID, that is, by insertion, so last() in the tests is the newest event. A
        // first cancellation reads "1/1/135/135260000009901", and a correction letter starts with
        // 2.
        db.Query.SetSQL(QStringLiteral("SELECT TIPO, SEQUENCIA, CSTAT, NPROT FROM CTE_EVENTOS WHERE ID_CTE = %1 "
                                       "ORDER BY ID")
                            .arg(id));
        db.Query.Open();
        while (!db.Query.Eof()) {
            l << QStringLiteral("%1/%2/%3/%4")
                     .arg(db.Query.Fields(0).AsString(), db.Query.Fields(1).AsString(), db.Query.Fields(2).AsString(),
                          db.Query.Fields(3).AsString());
            db.Query.Next();
        }
        return l;
    }
    // Description of the newest event of that type, or an empty string when there is none.
    QString Descricao(int id, int tipo)
    {
        TQuorDB db;
        db.Query.SetSQL(
            QStringLiteral("SELECT DESCR FROM CTE_EVENTOS WHERE ID_CTE = %1 AND TIPO = %2 ORDER BY ID DESC").arg(id).arg(tipo));
        db.Query.Open();
        return db.Query.Eof() ? QString() : db.Query.Fields(0).AsString();
    }
    // Takes the first row without ordering, so it is meant for a CT-e that has a single event.
    QString XmlEvento(int id)
    {
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT XML FROM CTE_EVENTOS WHERE ID_CTE = %1").arg(id));
        db.Query.Open();
        return db.Query.Eof() ? QString() : db.Query.Fields(0).AsString();
    }
    // One correction without an item (0) and one for item 2, so a single letter exercises both
    // forms. They appear later as "COMPL.XOBS" and "INFQ.QCARGA (ITEM 2)".
    static TCorrecoesCT Correcoes()
    {
        return {{QStringLiteral("compl"), QStringLiteral("xObs"), QStringLiteral("Entrega pela manha"), 0},
                {QStringLiteral("infQ"), QStringLiteral("qCarga"), QStringLiteral("1500.0000"), 2}};
    }
};

TEST_F(CTeEventosTeste, CancelamentoRegistradoGravaOEventoSemMudarOCTe)
{
    const int id = Autorizado();
    // The handler builds its reply from the request it receives, so key, type and sequence agree
    // without being repeated here.
    sefaz.evento = [](const QString& p) { return RetEvento(p, 135); };
    QString msg;
    ASSERT_TRUE(dox->CancelaCTe(id, QStringLiteral("  Frete cancelado pelo tomador  "), msg)) << msg.toStdString();
    EXPECT_EQ(msg, QStringLiteral("cStat 135 - Motivo 135"));
    EXPECT_EQ(Eventos(id), QStringList{QStringLiteral("1/1/135/135260000009901")});
    // The justification is stored trimmed and in capitals, whereas the request checked below
    // carries it trimmed but in its original case.
    EXPECT_EQ(Descricao(id, 1), QStringLiteral("FRETE CANCELADO PELO TOMADOR"));
    EXPECT_TRUE(XmlEvento(id).contains(QStringLiteral("<procEventoCTe"))) << XmlEvento(id).left(200).toStdString();
    // O pedido levou o protocolo e a justificativa (a autorizadora confere
    // pelo schema); a linha do CT-e só muda quando a consulta for gravada.
    ASSERT_EQ(sefaz.pedidosEvento.size(), 1);
    const QString pedido = sefaz.pedidosEvento[0];
    EXPECT_EQ(Tag(pedido, QStringLiteral("tpEvento")), QStringLiteral("110111"));
    // The protocol sent is the one Autorizado wrote in the row; without it the cancellation is
    // refused before sending.
    EXPECT_EQ(Tag(pedido, QStringLiteral("nProt")), QStringLiteral("135260000000001"));
    EXPECT_EQ(Tag(pedido, QStringLiteral("xJust")), QStringLiteral("Frete cancelado pelo tomador"));
    // Still 2: recording the event does not touch the status of the CT-e.
    EXPECT_EQ(SituacaoCTe(id), 2);
    EXPECT_TRUE(Situacoes.contains(QStringLiteral("Enviando o cancelamento para a SEFAZ...")));
}

TEST_F(CTeEventosTeste, CartaCorrecaoUsaAProximaSequenciaEGravaAsCorrecoes)
{
    const int id = Autorizado();
    // An earlier letter with sequence 1 goes straight into the table, so the next one must take 2
    // from the stored events instead of restarting at 1.
    NovoCTEventoModel()->adiciona(id, tecCartaCorrecao, 1, QDateTime(), 2, QString(), QStringLiteral("anterior"),
                                  QStringLiteral("1"), 135, QStringLiteral("OK"), QString());
    sefaz.evento = [](const QString& p) { return RetEvento(p, 135); };
    QString msg;
    ASSERT_TRUE(dox->CartaCorrecaoCTe(id, Correcoes(), msg)) << msg.toStdString();
    ASSERT_EQ(sefaz.pedidosEvento.size(), 1);
    const QString pedido = sefaz.pedidosEvento[0];
    EXPECT_EQ(Tag(pedido, QStringLiteral("tpEvento")), QStringLiteral("110110"));
    EXPECT_EQ(Tag(pedido, QStringLiteral("nSeqEvento")), QStringLiteral("2"));
    EXPECT_EQ(pedido.count(QStringLiteral("<infCorrecao>")), 2);
    // Two digits, with a leading zero. As Tag returns the first match, this also shows that the
    // correction without an item did not put a "00" ahead of it.
    EXPECT_EQ(Tag(pedido, QStringLiteral("nroItemAlterado")), QStringLiteral("02"));
    // The terms of use must be present; their wording is not compared here.
    EXPECT_FALSE(Tag(pedido, QStringLiteral("xCondUso")).isEmpty());
    // Sequence 2 makes the simulated protocol end in 02, which ties the stored row to the reply
    // for this letter and not to the earlier one.
    EXPECT_EQ(Eventos(id).last(), QStringLiteral("2/2/135/135260000009902"));
    // Each correction is described as GROUP.FIELD = VALUE in capitals, with the item in brackets
    // when there is one.
    const QString descr = Descricao(id, 2);
    EXPECT_TRUE(descr.contains(QStringLiteral("COMPL.XOBS = ENTREGA PELA MANHA"))) << descr.toStdString();
    EXPECT_TRUE(descr.contains(QStringLiteral("INFQ.QCARGA (ITEM 2) = 1500.0000"))) << descr.toStdString();
}

// Rejeição: a mensagem traz o código e nada é gravado, nem numera carta.
TEST_F(CTeEventosTeste, RejeicaoNaoGravaNada)
{
    const int id = Autorizado();
    // The same handler rejects both the cancellation and the letter that follow.
    sefaz.evento = [](const QString& p) { return RetEvento(p, 220); };
    QString msg;
    EXPECT_FALSE(dox->CancelaCTe(id, QStringLiteral("Frete cancelado pelo tomador"), msg));
    EXPECT_EQ(msg, QStringLiteral("cStat 220 - Motivo 220"));
    EXPECT_FALSE(dox->CartaCorrecaoCTe(id, Correcoes(), msg));
    EXPECT_EQ(msg, QStringLiteral("cStat 220 - Motivo 220"));
    EXPECT_EQ(Eventos(id), QStringList{});
    // A rejected letter leaves no row, so its number is free again; otherwise the sequence would
    // have a gap.
    EXPECT_EQ(NovoCTEventoModel()->proximaSequencia(id, tecCartaCorrecao), 1);
    // Two requests show that both rejections came from the authority and that neither call was
    // refused locally.
    EXPECT_EQ(sefaz.pedidosEvento.size(), 2);
}

// Sem resposta, ou 573: o evento pode estar na SEFAZ, e a consulta da chave
// decide. Nunca "nada foi alterado".
TEST_F(CTeEventosTeste, RespostaPerdidaOu573DecididaPelaConsulta)
{
    // One scenario of an uncertain outcome: what was sent, how the direct reply failed, what the
    // lookup by key returns and what the bridge must conclude from it.
    struct Caso {
        const char* nome;
        bool carta;
        bool perdida;       // senão, 573
        int consulta;       // 0: a consulta também fica sem resposta
        bool eventoNaSefaz; // a consulta traz o evento do pedido
        bool ok;
        // Fragment that must appear in the message. The three variants separate confirmed,
        // confirmed as absent, and still unknown.
        const char* trecho;
        // Defaults to false so that the rows in the old form can leave it out.
        bool oficial = false; // a consulta no leiaute oficial (senão, a forma antiga)
    };
    const Caso casos[] = {
        {"cancelamento perdido, registrado", false, true, 100, true, true, "A consulta do CT-e confirmou"},
        {"cancelamento 573, registrado", false, false, 100, true, true, "A consulta do CT-e confirmou"},
        {"carta perdida, registrada", true, true, 100, true, true, "A consulta do CT-e confirmou"},
        {"carta perdida, não registrada", true, true, 100, false, false, "não foi registrado na SEFAZ"},
        {"cancelamento perdido, consulta perdida", false, true, 0, false, false, "PODE ter sido registrado"},
        {"cancelamento perdido, registrado (leiaute oficial)", false, true, 100, true, true,
         "A consulta do CT-e confirmou", true},
        {"carta perdida, registrada (leiaute oficial)", true, true, 100, true, true, "A consulta do CT-e confirmou",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new CT-e for each scenario, so that events stored by the previous one cannot affect
        // the sequence or the final count.
        const int id = Autorizado();
        // Must be emptied because the lookup uses the last request and the check below expects
        // exactly one.
        sefaz.pedidosEvento.clear();
        // Captures the loop variable by reference, which holds because the handler is replaced at
        // the start of each round and not called after the loop.
        sefaz.evento = [&c](const QString& p) {
            // The first pair of brackets builds the handler and the second calls it to obtain the
            // dropped reply.
            if (c.perdida) return TAutorizadoraCTe::Perdida()();
            return RetEvento(p, 573);
        };
        sefaz.consulta = [this, &c](const QString& chave) {
            if (c.consulta == 0) return TAutorizadoraCTe::Perdida()();
            // The request does not exist yet when this handler is created, so it is read when the
            // lookup arrives. The empty test comes first because last() is not allowed on an empty
            // list.
            const QString eventos = !c.eventoNaSefaz || sefaz.pedidosEvento.isEmpty() ? QString()
                                    : c.oficial ? ProcEventoOficial(sefaz.pedidosEvento.last())
                                                : ProcEvento(sefaz.pedidosEvento.last());
            return TAutorizadoraCTe::Consulta(chave, c.consulta, QStringLiteral("abc"), eventos);
        };
        QString msg;
        const bool ok = c.carta ? dox->CartaCorrecaoCTe(id, Correcoes(), msg)
                                : dox->CancelaCTe(id, QStringLiteral("Frete cancelado pelo tomador"), msg);
        // True when the lookup finds the event, even though the direct reply was lost or was a
        // 573; false when it is absent or when the lookup also gets no reply.
        EXPECT_EQ(ok, c.ok) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.trecho))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(QStringLiteral("nada foi"))) << msg.toStdString();
        // The event is sent once: the doubt is settled by the lookup and not by sending it again.
        EXPECT_EQ(sefaz.pedidosEvento.size(), 1);
        const QStringList eventos = Eventos(id);
        if (c.ok) {
            // Stops here if nothing was stored, since the next line reads the first element.
            ASSERT_EQ(eventos.size(), 1);
            // Both protocols end in 01 because each is the first event of its type on a new CT-e.
            EXPECT_EQ(eventos[0], c.carta ? QStringLiteral("2/1/135/135260000009901")
                                          : QStringLiteral("1/1/135/135260000009901"));
            // Guardado o evento processado (o pedido e o registro), sem o invólucro da consulta.
            const QString xml = XmlEvento(id);
            EXPECT_TRUE(xml.startsWith(QStringLiteral("<procEventoCTe"))) << xml.left(200).toStdString();
            // Exactly one opening tag. In the official layout the wrapper and the inner element
            // share the name, so a count of 2 would mean the wrapper was stored too.
            EXPECT_EQ(xml.count(QStringLiteral("<procEventoCTe")), 1) << xml.left(200).toStdString();
            EXPECT_TRUE(xml.contains(QStringLiteral("<eventoCTe")) && xml.contains(QStringLiteral("<retEventoCTe")))
                << xml.toStdString();
        } else {
            // Also applies when the outcome is unknown: an event is recorded on confirmation, not
            // on suspicion.
            EXPECT_EQ(eventos, QStringList{});
        }
    }
}

// Recusas: a mensagem de cada regra, sem pedido à SEFAZ e sem gravar nada.
TEST_F(CTeEventosTeste, RecusasAntesDoEnvio)
{
    // The authority would accept anything, so a request that slipped past a refusal would succeed
    // and show up in the counts at the end.
    sefaz.evento = [](const QString& p) { return RetEvento(p, 135); };
    const int autorizado = Autorizado();
    const int rascunho = CTeCompleto();
    // This one has no key and the next has no protocol, so each message can be traced to the
    // single item that is missing.
    const int semChave = Autorizado(QStringLiteral("135260000000001"), false);
    const int semProtocolo = Autorizado(QString());
    const int noLimite = Autorizado();
    // Sequence 999 is inserted directly, so the next letter would need 1000, beyond the limit,
    // without creating 999 rows.
    NovoCTEventoModel()->adiciona(noLimite, tecCartaCorrecao, 999, QDateTime(), 2, QString(), QStringLiteral("x"),
                                  QString(), 135, QString(), QString());
    const QString just = QStringLiteral("Frete cancelado pelo tomador");
    // Three valid corrections with one replaced. The position counts from 1, as in the messages: 3
    // replaces index 2 and must produce "Correção 3". It has to stay between 1 and 3.
    const auto comErro = [](int posicao, const TCorrecaoCT& ruim) {
        TCorrecoesCT l(3, TCorrecaoCT{QStringLiteral("compl"), QStringLiteral("xObs"), QStringLiteral("ok"), 0});
        l[size_t(posicao - 1)] = ruim;
        return l;
    };
    struct Caso {
        const char* nome;
        // Each case keeps its own call, so cancellations and letters with different arguments can
        // share one loop.
        std::function<bool(QString&)> chamada;
        QString mensagem;
    };
    IDoxTools& d = *dox;
    // The limits are approached from just outside: 14 characters after trimming, 256, 21, 501 and
    // item 100. The 1000 corrections also have empty groups, so the message about 999 shows that
    // the count is checked before the contents.
    const std::vector<Caso> casos = {
        {"não existe", [&](QString& m) { return d.CancelaCTe(987654, just, m); }, QStringLiteral("CT-e não encontrado.")},
        {"cancela rascunho", [&](QString& m) { return d.CancelaCTe(rascunho, just, m); },
         QStringLiteral("Somente CT-e AUTORIZADO pode ser cancelado.")},
        {"justificativa 14", [&](QString& m) { return d.CancelaCTe(autorizado, QStringLiteral("  12345678901234 "), m); },
         QStringLiteral("A justificativa do cancelamento tem de ter de 15 a 255 caracteres.")},
        {"justificativa 256", [&](QString& m) { return d.CancelaCTe(autorizado, QString(256, QLatin1Char('a')), m); },
         QStringLiteral("A justificativa do cancelamento tem de ter de 15 a 255 caracteres.")},
        {"sem chave", [&](QString& m) { return d.CancelaCTe(semChave, just, m); },
         QStringLiteral("Este CT-e não tem chave de acesso gravada — rode o Consultar antes de cancelar.")},
        {"sem protocolo", [&](QString& m) { return d.CancelaCTe(semProtocolo, just, m); },
         QStringLiteral("Este CT-e não tem o protocolo de autorização gravado, e o cancelamento exige o protocolo.\r\n"
                        "Rode o Consultar primeiro: ele busca o protocolo na SEFAZ.")},
        {"carta em rascunho", [&](QString& m) { return d.CartaCorrecaoCTe(rascunho, Correcoes(), m); },
         QStringLiteral("Somente CT-e AUTORIZADO aceita carta de correção.")},
        {"carta vazia", [&](QString& m) { return d.CartaCorrecaoCTe(autorizado, {}, m); },
         QStringLiteral("A carta de correção do CT-e precisa de pelo menos UMA correção.")},
        {"1000 correções (com grupo vazio)",
         [&](QString& m) { return d.CartaCorrecaoCTe(autorizado, TCorrecoesCT(1000), m); },
         QStringLiteral("A carta de correção aceita no máximo 999 correções.")},
        {"grupo vazio na 3ª",
         [&](QString& m) {
             // The group has two spaces and is still refused, so the length is measured after
             // trimming.
             return d.CartaCorrecaoCTe(autorizado, comErro(3, {QStringLiteral("  "), QStringLiteral("x"),
                                                                QStringLiteral("y"), 0}),
                                       m);
         },
         QStringLiteral("Correção 3: o grupo alterado tem de ter de 1 a 20 caracteres.")},
        {"campo de 21",
         [&](QString& m) {
             // 21 characters, one above the limit; the group and the value are valid, so the
             // message must point to the field.
             return d.CartaCorrecaoCTe(autorizado, comErro(1, {QStringLiteral("g"), QString(21, QLatin1Char('c')),
                                                                QStringLiteral("y"), 0}),
                                       m);
         },
         QStringLiteral("Correção 1: o campo alterado tem de ter de 1 a 20 caracteres.")},
        {"valor de 501",
         [&](QString& m) {
             // 501 characters in the second correction, which also checks that the position in the
             // message follows the faulty one.
             return d.CartaCorrecaoCTe(autorizado, comErro(2, {QStringLiteral("g"), QStringLiteral("c"),
                                                                QString(501, QLatin1Char('v')), 0}),
                                       m);
         },
         QStringLiteral("Correção 2: o valor alterado tem de ter de 1 a 500 caracteres.")},
        {"item 100",
         [&](QString& m) {
             // Item 100 is the first value that does not fit the two digits used in the request.
             return d.CartaCorrecaoCTe(autorizado, comErro(1, {QStringLiteral("g"), QStringLiteral("c"),
                                                                QStringLiteral("v"), 100}),
                                       m);
         },
         QStringLiteral("Correção 1: o número do item vai de 1 a 99 (ou 0, quando a correção não é de um item).")},
        {"carta sem chave", [&](QString& m) { return d.CartaCorrecaoCTe(semChave, Correcoes(), m); },
         QStringLiteral("Este CT-e não tem chave de acesso gravada — rode o Consultar antes.")},
        {"999 cartas", [&](QString& m) { return d.CartaCorrecaoCTe(noLimite, Correcoes(), m); },
         QStringLiteral("Este CT-e já tem 999 cartas de correção — é o limite da sequência do evento.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString msg;
        EXPECT_FALSE(c.chamada(msg));
        EXPECT_EQ(msg, c.mensagem);
    }
    // Holds for the whole table: not one of the refused calls reached the authority.
    EXPECT_EQ(sefaz.pedidosEvento.size(), 0);
    EXPECT_EQ(Eventos(autorizado), QStringList{});

    // Os limites aceitos: 15 caracteres (acentuadas contam uma), 255, item 0 e 99.
    QString msg;
    // 15 letters, all accented, between two spaces. Counting UTF-8 bytes would give 30, so the
    // limit has to be measured in characters.
    EXPECT_TRUE(dox->CancelaCTe(autorizado, QStringLiteral(" ÇÃÉÍÓÚçãéíóúâêô "), msg)) << msg.toStdString();
    // A second CT-e, because the first has just had its cancellation recorded.
    const int outro = Autorizado();
    EXPECT_TRUE(dox->CancelaCTe(outro, QString(255, QLatin1Char('j')), msg)) << msg.toStdString();
    // The same CT-e still accepts a letter because the cancellation does not change its status,
    // which remains authorised in the table.
    EXPECT_TRUE(dox->CartaCorrecaoCTe(autorizado,
                                      {{QStringLiteral("g"), QStringLiteral("c"), QStringLiteral("v"), 0},
                                       {QString(20, QLatin1Char('g')), QStringLiteral("c"), QStringLiteral("v"), 99}},
                                      msg))
        << msg.toStdString();
    // The two cancellations and the letter; the refusals above added nothing.
    EXPECT_EQ(sefaz.pedidosEvento.size(), 3);
}

// A consulta registra os cancelamentos e cartas que só a SEFAZ tinha, conta
// os tipos que o sistema não registra e não duplica na consulta seguinte.
TEST_F(CTeEventosTeste, ConsultaRegistraOsEventosQueSoASefazTinha)
{
    const int id = Autorizado();
    // Uma carta enviada sem resposta (a consulta também calada): nada gravado.
    sefaz.evento = [](const QString&) { return TAutorizadoraCTe::Perdida()(); };
    // With the lookup silent as well, the bridge cannot confirm the letter, so it exists in the
    // captured request but not in the database.
    sefaz.consulta = [](const QString&) { return TAutorizadoraCTe::Perdida()(); };
    QString msg;
    ASSERT_FALSE(dox->CartaCorrecaoCTe(id, Correcoes(), msg));
    ASSERT_EQ(Eventos(id), QStringList{});
    ASSERT_EQ(sefaz.pedidosEvento.size(), 1);
    // The request as it was actually sent; it becomes the event that the authority will report in
    // the lookup.
    const QString carta = sefaz.pedidosEvento[0];
    QString epec = carta;
    // Changing the type in the request is enough, because ProcEvento copies it into the event and
    // InfRetorno reads the return type from the same text.
    epec.replace(QStringLiteral("<tpEvento>110110</tpEvento>"), QStringLiteral("<tpEvento>110113</tpEvento>"));
    // The authority now reports two events for the same key: the lost letter and one of a type the
    // system does not store.
    sefaz.consulta = [&](const QString& chave) {
        return TAutorizadoraCTe::Consulta(chave, 100, QStringLiteral("abc"), ProcEvento(carta) + ProcEvento(epec));
    };
    TRetornoCT r;
    ASSERT_TRUE(dox->ConsultaCTe(id, r, msg)) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("1 evento(s) que estavam só na SEFAZ foram registrados neste CT-e.")))
        << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("A SEFAZ tem ainda 1 evento(s) deste CT-e que o sistema não registra")));
    // Comparing the whole list shows that the letter was recovered with its protocol and that the
    // other event, although counted in the message, was not stored.
    EXPECT_EQ(Eventos(id), QStringList{QStringLiteral("2/1/135/135260000009901")});
    // Nothing had been stored for this letter, so its description can come only from the
    // corrections in the XML returned by the lookup.
    EXPECT_TRUE(Descricao(id, 2).contains(QStringLiteral("INFQ.QCARGA (ITEM 2) = 1500.0000")));

    // The authority gives the same answer again. The letter is recognised as already stored, so
    // the message stops announcing new records and the table keeps a single row.
    ASSERT_TRUE(dox->ConsultaCTe(id, r, msg));
    EXPECT_FALSE(msg.contains(QStringLiteral("foram registrados"))) << msg.toStdString();
    EXPECT_EQ(Eventos(id).size(), 1);
}

} // namespace

}  // namespace c_te_eventos_test
