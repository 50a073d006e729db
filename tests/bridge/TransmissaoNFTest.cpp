// Transmissão de uma NF gravada contra uma autorizadora falsa em 127.0.0.1:
// autorização, rejeição, serviço paralisado com a nova tentativa, duplicidade
// e resposta perdida resolvidas pela consulta da chave (com o digest), trava
// entre estações e falha local.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"
#include "tests/support/FusoDaMaquina.h"

#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <mutex>

namespace transmissao_nf_test {

using namespace SefazFalsa;

namespace {

// Each test scripts the fake authorizer first (envios for the answers to a send, consulta for the
// answer to a key query), then creates a note with NFCe() and transmits it. It checks three
// places: the TRetornoNF handed back, the row read again from the database, and what was recorded
// on the way (Situacoes for the status texts, Esperas for the waits in milliseconds).
class TransmissaoTeste : public TestePonteComSefaz {
protected:
    // Linha() fills this by position, so the order of the fields must follow its return list. The
    // -1 defaults stay apart from situation 0, which is a real value (draft).
    struct TLinha {
        int situacao = -1, cStat = -1;
        QString xMotivo, chave, nProt, xml;
    };
    // Reads the note again through a fresh model, so the expectations are about what was saved and
    // not about what TransmiteNF returned. The id must belong to a saved note.
    TLinha Linha(int id)
    {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        return {nf->GetSITUACAO(), nf->GetCSTAT(), nf->GetXMOTIVO(), nf->GetCHAVE(), nf->GetNPROT(), nf->GetXML()};
    }
    // Counts the authorization sends only; QuantidadeRequisicoes() also includes the key queries.
    // It takes the authorizer's lock, so it can't be called from inside an envios callback, which
    // already runs with that lock held.
    int Envios()
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        return sefaz.quantosEnvios;
    }
};

} // namespace

TEST_F(TransmissaoTeste, AutorizadaGravaOProtocoloNaNF)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(r.Situacao, 2);
    EXPECT_EQ(r.cStat, 100);
    EXPECT_EQ(r.nProt, QStringLiteral("135260000000001"));
    EXPECT_EQ(r.Chave.size(), 44);
    const TLinha l = Linha(id);
    EXPECT_EQ(l.situacao, 2);
    EXPECT_EQ(l.cStat, 100);
    EXPECT_EQ(l.chave, r.Chave);
    EXPECT_EQ(l.nProt, QStringLiteral("135260000000001"));
    // nfeProc is the envelope that joins the signed note to its protocol, so this shows that the
    // processed document was saved and not just the one sent.
    EXPECT_TRUE(l.xml.contains(QStringLiteral("<nfeProc"))) << l.xml.left(200).toStdString();
    EXPECT_EQ(Envios(), 1);
    // One status text and no wait: an answer at the first send goes through neither the retry nor
    // the query.
    EXPECT_EQ(Situacoes, QStringList{QStringLiteral("Transmitindo para a SEFAZ...")});
    EXPECT_TRUE(Esperas.isEmpty());
}

// A nota feita quando a empresa era do Regime Normal, com os itens já no
// Simples depois da troca nas Configurações: sai no regime de hoje, em vez
// de ser recusada para sempre por um regime que a empresa não tem mais.
TEST_F(TransmissaoTeste, RascunhoDeAntesDaTrocaDeRegimeSaiNoRegimeAtual)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    const int id = NFCe();
    // Written straight to the row, behind the model, to leave the note with a regime that differs
    // from the company's.
    banco.Executa(QStringLiteral("UPDATE NF SET CRT = 3 WHERE ID = %1").arg(id));
    // Without the company at 1 the note and the settings would agree, and the test would prove
    // nothing.
    ASSERT_EQ(Config->GetRegime(), 1);
    TRetornoNF r;
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    const TLinha l = Linha(id);
    EXPECT_EQ(l.situacao, 2);
    EXPECT_TRUE(l.xml.contains(QStringLiteral("<CRT>1</CRT>"))) << l.xml.left(600).toStdString();
    // The row is corrected too, so the saved note and its XML tell the same regime.
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT CRT FROM NF WHERE ID = %1").arg(id)), 1);
}

// Teclas apertadas enquanto a NF vai para a SEFAZ (e enquanto a resposta
// perdida é consultada) ficam na fila até a transmissão terminar.
TEST_F(TransmissaoTeste, TeclasNoMeioDaTransmissaoEsperamOFim)
{
    QLineEdit campo;
    campo.show();
    int teclasNoEnvio = 0;
    // This takes the place of the fixture's status callback, so it has to feed Situacoes itself.
    // Each status text posts one key, which puts the keys in the queue while TransmiteNF is still
    // running; the event queue owns each posted event.
    DefineMostraStatus([&](const QString& t) {
        Situacoes << t;
        QCoreApplication::postEvent(&campo, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        ++teclasNoEnvio;
    });
    sefaz.envios = {TAutorizadora::Perdida()};
    sefaz.consulta = sefaz.ConsultaAutorizada();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(r.Situacao, 2);
    // With a single status there would be no key from the stage after the lost answer, and the
    // checks below would cover only the send.
    ASSERT_GE(teclasNoEnvio, 2) << Situacoes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(campo.text().isEmpty()) << "tecla atendida no meio da transmissão: " << campo.text().toStdString();
    QCoreApplication::processEvents();
    // One x for each key posted: two statuses must give "xx". A shorter text means a key was
    // dropped, not merely delayed.
    EXPECT_EQ(campo.text(), QString(teclasNoEnvio, QLatin1Char('x')));
}

TEST_F(TransmissaoTeste, RejeicaoTerminaNumEnvioSemConsulta)
{
    // The text speaks of duplicity, as 204 does, but 539 is about a different key, so it ends as a
    // plain rejection and no query is made.
    sefaz.envios = {sefaz.Protocolo(539, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave"))};
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_EQ(r.cStat, 539);
    EXPECT_EQ(r.Situacao, 3);
    const TLinha l = Linha(id);
    EXPECT_EQ(l.situacao, 3);
    EXPECT_EQ(l.cStat, 539);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave"));
    // The row keeps the reason in upper case, while the returned struct keeps it as the authorizer
    // wrote it.
    EXPECT_EQ(l.xMotivo, QStringLiteral("REJEIÇÃO: DUPLICIDADE DE NF-E COM DIFERENÇA NA CHAVE"));
    EXPECT_EQ(Envios(), 1);
    EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), 1); // nenhuma consulta
}

TEST_F(TransmissaoTeste, ParalisadoDuasVezesDoisEnviosDepoisAConsulta)
{
    // There is one scripted answer and two sends are expected: the same 108 serves both.
    sefaz.envios = {sefaz.Lote(108, QStringLiteral("Serviço Paralisado Momentaneamente"))};
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_EQ(Envios(), 2);
    EXPECT_EQ(Esperas, QList<int>{7000});
    EXPECT_EQ(Situacoes, (QStringList{QStringLiteral("Transmitindo para a SEFAZ..."),
                                      QStringLiteral("Aguardando 7 segundos para tentar de novo..."),
                                      QStringLiteral("Sem resposta. Tentativa 2 de 2..."),
                                      QStringLiteral("Confirmando a situação da nota na SEFAZ...")}));
    // Two sends plus one key query.
    EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), 3);
    // The query confirms no authorization here, so the reason returned is still the one from the
    // sends.
    EXPECT_EQ(r.cStat, 108);
    const TLinha l = Linha(id);
    EXPECT_EQ(l.situacao, 3); // volta a ser editável para nova transmissão
    EXPECT_EQ(l.chave.size(), 44);
}

TEST_F(TransmissaoTeste, DuplicidadeConfirmadaPelaConsultaComOMesmoDigest)
{
    sefaz.envios = {sefaz.Protocolo(204, QStringLiteral("Rejeição: Duplicidade de NF-e"))};
    sefaz.consulta = sefaz.ConsultaAutorizada();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    // The protocol ending in 777 comes from the query; an authorization given by Protocolo carries
    // the one ending in 001, as in the first test. So this number tells which answer was adopted.
    EXPECT_EQ(r.nProt, QStringLiteral("135260000000777"));
    const TLinha l = Linha(id);
    EXPECT_EQ(l.situacao, 2);
    // The 100 of the query replaces the 204 of the send.
    EXPECT_EQ(l.cStat, 100);
    EXPECT_EQ(l.nProt, QStringLiteral("135260000000777"));
    EXPECT_EQ(Envios(), 1);
}

// A autorização confirmada por uma consulta que não traz a data do
// recebimento fica com a hora do relógio do estado (SP), com a máquina em
// qualquer fuso.
TEST_F(TransmissaoTeste, AutorizacaoSemDataFicaComAHoraDoEstadoEmQualquerFuso)
{
    sefaz.envios = {sefaz.Protocolo(204, QStringLiteral("Rejeição: Duplicidade de NF-e"))};
    const auto autorizada = sefaz.ConsultaAutorizada();
    // Wraps the normal query answer and cuts dhRecbto out of it, which leaves the transmission
    // with no date to copy. The inner callable is captured by value because it runs later, when
    // the query arrives.
    sefaz.consulta = [autorizada] {
        TRespostaHttps r = autorizada();
        r.Corpo = QString::fromUtf8(r.Corpo)
                      .remove(QRegularExpression(QStringLiteral("<dhRecbto>[^<]*</dhRecbto>")))
                      .toUtf8();
        return r;
    };
    for (const char* zona : FusosDeMaquina) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        // The note is created after the zone changes, so creation, sending and saving all run
        // under it.
        const int id = NFCe();
        TRetornoNF r;
        ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        const QDateTime gravada = nf->GetDATA_AUTORIZACAO();
        // Compares the date and time as digits on the São Paulo clock, not as an instant: at 15:00
        // UTC, a machine in UTC must have saved 12:00. Comparing instants would depend on the zone
        // the machine gives to the value it read.
        EXPECT_TRUE(PertoDeAgoraNoFuso(gravada.date(), gravada.time(), "America/Sao_Paulo"))
            << gravada.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(TransmissaoTeste, AutorizacaoDeOutroConteudoNaoEAdotada)
{
    sefaz.envios = {sefaz.Protocolo(204, QStringLiteral("Rejeição: Duplicidade de NF-e"))};
    // With false, the query still reports an authorization, but for content that doesn't match
    // what was sent. The duplicity is then not taken as success, and no protocol is saved.
    sefaz.consulta = sefaz.ConsultaAutorizada(false);
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    const TLinha l = Linha(id);
    EXPECT_EQ(l.situacao, 3);
    EXPECT_TRUE(l.nProt.isEmpty());
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("conteúdo diferente do enviado"))) << r.xMotivo.toStdString();
}

TEST_F(TransmissaoTeste, RespostaPerdidaResolvidaPelaConsultaSemReenviar)
{
    // The second answer is there to catch a resend: if the note went out again it would get 204,
    // and Envios() would be 2.
    sefaz.envios = {TAutorizadora::Perdida(), sefaz.Protocolo(204, QStringLiteral("Rejeição: Duplicidade de NF-e"))};
    sefaz.consulta = sefaz.ConsultaAutorizada();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), 1);
    // A lost answer goes straight to the query, unlike the 108 case, which waits 7 seconds and
    // sends again first.
    EXPECT_TRUE(Esperas.isEmpty());
    EXPECT_EQ(Linha(id).situacao, 2);
}

TEST_F(TransmissaoTeste, RecusasAntesDeTravarNaoGravamNada)
{
    // The authorizer would accept anything, so a refusal in this test can only come from the local
    // checks.
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(999999, r));
    EXPECT_EQ(r.xMotivo, QStringLiteral("NF não encontrada."));

    // Outra estação já travou a nota (situação 1): nada é enviado.
    const int id = NFCe();
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_EQ(r.xMotivo, QStringLiteral("Somente NF em rascunho ou rejeitada pode ser transmitida."));

    // Conferência quebrada: a mensagem dela, a nota continua rascunho.
    const int sem = NFCe();
    banco.Executa(QStringLiteral("UPDATE NF SET NATOP = NULL WHERE ID = %1").arg(sem));
    EXPECT_FALSE(dox->TransmiteNF(sem, r));
    EXPECT_TRUE(r.xMotivo.startsWith(QStringLiteral("A NF não pode ser transmitida:")));
    // Still 0, not 3: the refusal came before the note was locked.
    EXPECT_EQ(Linha(sem).situacao, 0);

    // Sem schemas.
    Config->SetNFLocalSchemas(QStringLiteral("vazia"));
    // This note still has the null NATOP, yet the message is now about the schemas, so the schemas
    // are checked before the note's contents.
    EXPECT_FALSE(dox->TransmiteNF(sem, r));
    EXPECT_TRUE(r.xMotivo.startsWith(QStringLiteral("Não foram encontrados os arquivos de schema (.xsd) em: ")));
    EXPECT_EQ(Envios(), 0);
}

TEST_F(TransmissaoTeste, FalhaLocalNaoEContadaComoFaltaDeResposta)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    // A wrong password for the certificate stops the transmission before any request leaves the
    // machine.
    Config->SetNFSenhaCert(QStringLiteral("errada"));
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_TRUE(r.xMotivo.startsWith(QStringLiteral("A NF não foi enviada à SEFAZ: "))) << r.xMotivo.toStdString();
    EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), 0);
    EXPECT_TRUE(Esperas.isEmpty());
    // It ends at 3, unlike the refusals before the lock, which leave a draft at 0. The note can be
    // transmitted again.
    EXPECT_EQ(Linha(id).situacao, 3);
}

TEST_F(TransmissaoTeste, ControladorDaNFUsaAPonteRegistrada)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    // The controller reaches the bridge through the global registration, not through the fixture's
    // dox, so it has to be set up here and undone at the end for the next tests.
    IniciaDox();
    const int id = NFCe();
    // The answers are queued before the call: first the document of the consumer, then the name.
    dialogos.RespondeDoc(QStringLiteral("529.982.247-25")).RespondeTexto(QStringLiteral("MARIA"));
    EXPECT_TRUE(NovoNFController()->Transmite(id)) << dialogos.Mensagens().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(Linha(id).situacao, 2);
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    // The punctuation typed in the dialog is removed before saving: 529.982.247-25 becomes
    // 52998224725.
    EXPECT_EQ(nf->GetDEST_CNPJCPF(), QStringLiteral("52998224725"));
    EXPECT_TRUE(nf->GetXML().contains(QStringLiteral("<CPF>52998224725</CPF>")));
    EXPECT_EQ(Envios(), 1);
    Dox.reset();
    DefinePonteNF(nullptr);
}

// A autorizadora confere o dhEmi com o seu próprio relógio: posterior ao
// recebimento (703) ou atrasado (704) é recusado, e o fuso tem de ser o da UF
// (SP, -03:00). A NFC-e sai autorizada com a máquina em qualquer fuso.
TEST_F(TransmissaoTeste, HoraDeEmissaoConfereComORelogioDaAutorizadoraEmQualquerFuso)
{
    const auto protocolo = sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"));
    QStringList recebidos;
    // The answer depends on the request received, so a check replaces the fixed reply. The
    // ready-made 100 is returned only when dhEmi passes all the tests below.
    sefaz.envios = {[this, protocolo, &recebidos]() {
        // Chamado com a trava da autorizadora presa, logo depois de guardar o pedido.
        const QString dh = QRegularExpression(QStringLiteral("<dhEmi>([^<]+)</dhEmi>"))
                               .match(sefaz.pedidoAutorizacao)
                               .captured(1);
        recebidos << dh;
        const QDateTime emissao = QDateTime::fromString(dh, Qt::ISODate);
        // Positive means issued in the future. The text carries its offset, so the difference is
        // between instants: the Tokyo clock stamped with -03:00 would be 12 hours ahead (43200 s,
        // 703), and the Rio Branco clock 2 hours behind (-7200 s, 704). An unreadable date gives 0
        // here and is refused by the next test.
        const qint64 diferenca = emissao.isValid() ? QDateTime::currentDateTimeUtc().secsTo(emissao) : 0;
        if (!emissao.isValid() || !dh.endsWith(QStringLiteral("-03:00")))
            return Soap(RetEnvi(703, QStringLiteral("Rejeição: Data-Hora de Emissão com fuso diferente do da UF")));
        // The tolerance is 300 seconds to each side, which leaves room for the time the test
        // itself takes.
        if (diferenca > 5 * 60)
            return Soap(RetEnvi(703, QStringLiteral("Rejeição: Data-Hora de Emissão posterior ao horário de recebimento")));
        if (diferenca < -5 * 60)
            return Soap(RetEnvi(704, QStringLiteral("Rejeição: NFC-e com Data-Hora de emissão atrasada")));
        return protocolo();
    }};

    // O caminho da venda: a venda fechada no caixa vira a NFC-e pelo
    // controlador, que a transmite na hora.
    banco.Executa(QStringLiteral(
        "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
        "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'VENDA', '5102', 0, 102, 0, 49, 49, 99, -1, -1, '')"));
    banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, "
                                 "QTRIB, VENDA, ATIVO) VALUES (500, 1, 1, 900, 'P500', 'CAFE', '09012100', 'UN', 1, "
                                 "10, TRUE)"));
    banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
    // Takes a row the test database already has, instead of assuming its ID.
    const qint64 tipoVenda = banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA"));
    const qint64 vendedor = banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES"));
    // Incremented before use, so the sales are 71, 72 and 73, one for each zone.
    int venda = 70;
    Config->SetNFSerie65(1);
    IniciaDox();

    // Each zone sends two notes: one given directly to the bridge and one born from a sale through
    // the controller.
    for (const char* zona : {"UTC", "Asia/Tokyo", "America/Rio_Branco"}) {
        SCOPED_TRACE(zona);
        TFusoDaMaquina fuso(zona);
        const int id = NFCe();
        TRetornoNF r;
        ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString() << " dhEmi " << recebidos.value(recebidos.size() - 1).toStdString();
        EXPECT_EQ(r.cStat, 100) << r.xMotivo.toStdString();
        EXPECT_EQ(Linha(id).situacao, 2);

        ++venda;
        banco.Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, ATIVO) VALUES (%1, 1, 1, %2, 1, CURRENT_DATE, TRUE)")
                          .arg(venda)
                          .arg(tipoVenda));
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, QTD, VALOR, "
                                     "DESCONTO) VALUES (%1, 500, %2, 'CAFE', 2, 10, 0)")
                          .arg(venda)
                          .arg(vendedor));
        // The payment matches the item: 2 units at 10, no discount, make 20 with no change.
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                     "ID_USUARIO, VALOR, TROCO, DESCR, ATIVO) VALUES (%1, 1, 1, 1, 20, 0, '', TRUE)")
                          .arg(venda));
        dialogos.Limpa();
        dialogos.RespondeTexto(QString()); // nome do consumidor: opcional
        // The document goes as an argument, so the name is the only answer that was queued.
        EXPECT_TRUE(NovoNFController()->EmiteDaVenda(venda, 65, QStringLiteral("529.982.247-25")))
            << dialogos.Mensagens().join(QLatin1Char('|')).toStdString() << " dhEmi "
            << recebidos.value(recebidos.size() - 1).toStdString();
        // EmiteDaVenda returns only success or failure, so the note is found by its sale.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID_VENDA = %1").arg(venda)), 2);
    }
    Dox.reset();
    DefinePonteNF(nullptr);
    // Three zones with two notes each. More than 6 would mean a note was sent twice, and fewer
    // that one never reached the authorizer.
    EXPECT_EQ(recebidos.size(), 6);
}

}  // namespace transmissao_nf_test
