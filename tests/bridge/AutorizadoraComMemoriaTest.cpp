// Cada operação fiscal da NF contra uma autorizadora falsa estrita e com
// memória, como a de verdade: ela confere o envelope e o pedido pelos
// esquemas oficiais, guarda as notas, os eventos e as inutilizações que
// aceitou, e responde à consulta pelo que guarda. Cada operação é feita com
// a resposta entregue e com a resposta perdida uma vez (a autorizadora grava
// e a conexão cai antes da resposta). No fim, a situação de cada NF no banco
// é a da autorizadora, e todo XML guardado (nfeProc, procEventoNFe,
// procInutNFe) é válido pelo esquema oficial e tem a assinatura conferida.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"

#include "data/QuorCore.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "issuing/nfe/controller.nf_substituicao.h"
#include "issuing/nfe/model.nf_substituicao.h"
#include "issuing/nfe/model.nf_envio.h"
#include "platform/PastaPrograma.h"
#include "platform/RelatorioBandas.h"
#include "tests/support/TempoTeste.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_ref.h"
#include "issuing/nfe/model.nf_venda.h"
#include "app/QuorTelas.h"
#include "app/view.principal.h"
#include "masterdata/model.produto.h"
#include "pos/view.venda.h"
#include "pos/view.venda_itens.h"
#include "pos/view.venda_pagamento.h"
#include "widgets/QuorFabricaTelas.h"
#include "widgets/QuorTextoTela.h"
#include "widgets/libBotao.h"
#include "widgets/view.vendas_comum.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include "pos/controller.venda.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace autorizadora_com_memoria_test {

using namespace SefazFalsa;

namespace {

QString Tag(const QString& texto, const QString& nome)
{
    return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).match(texto).captured(1);
}

QString Elemento(const QString& texto, const QString& nome)
{
    return QRegularExpression(QStringLiteral("<%1[ >].*</%1>").arg(nome), QRegularExpression::DotMatchesEverythingOption)
        .match(texto)
        .captured(0);
}

// Série e número de uma chave (posições 23 a 34) com o modelo.
QString NumeroDaChave(const QString& chave)
{
    return chave.mid(20, 2) + QLatin1Char('|') + chave.mid(22, 12);
}

const QString Hora = QStringLiteral("2026-12-13T10:00:05-03:00");

// O que a autorizadora guarda de uma nota.
struct TNotaGuardada {
    QString digest;
    bool cancelada = false;
    QSet<QString> eventos;     // tpEvento|nSeqEvento
    QStringList procEventos;   // como ela devolve na consulta
};

class AutorizadoraComMemoria : public TestePonteComSefaz {
protected:
    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        sefaz.envios = {[this] { return Autoriza(); }};
        sefaz.consultaPorChave = [this](const QString& c) { return Consulta(c); };
        sefaz.evento = [this](const QString& p) { return Evento(p); };
        sefaz.inutilizacao = [this](const QString& p) { return Inutiliza(p); };
        Config->SetNFSerie55(1);
        banco.Executa(QStringLiteral(
            "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
            "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'VENDA', '5102', 0, 102, 0, 49, 49, 99, -1, -1, '')"));
        banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, "
                                     "UCOM, QTRIB, VENDA, ATIVO) VALUES (500, 1, 1, 900, 'P500', 'CAFE MOIDO', "
                                     "'09012100', 'UN', 1, 10, TRUE)"));
        banco.Executa(QStringLiteral(
            "INSERT INTO CLIENTES (ID, INDIEDEST, RAZAO, FANTASIA, CNPJ, IE, LOGRADOURO, NUMERO, BAIRRO, COD_MUNIC, "
            "MUNICIPIO, UF, CEP, ATIVO) VALUES (60, 1, 'MERCADO BOM LTDA', 'MERCADO BOM', '11222333000181', "
            "'110042490114', 'RUA DO COMERCIO', '100', 'CENTRO', 3550308, 'SAO PAULO', 'SP', 1001000, TRUE)"));
        banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
        IniciaDox();
    }
    void TearDown() override
    {
        Dox.reset();
        DefinePonteNF(nullptr);
        TestePonteComSefaz::TearDown();
    }

    // --- a autorizadora (chamada com sefaz.trava presa)

    // A próxima resposta da rota é perdida depois de a autorizadora gravar.
    TRespostaHttps Responde(const QString& rota, const QString& corpo)
    {
        if (perder.remove(rota)) return TAutorizadora::Perdida()();
        return Soap(corpo);
    }

    // O que a autorizadora faz com a próxima autorização: responde, guarda e
    // perde a resposta, guarda e fica calada (a resposta viria depois do
    // prazo de quem espera), ou fica calada sem guardar.
    enum class TFalha { Nenhuma, GuardaEPerde, GuardaESegura, Segura };

    static TRespostaHttps Calada()
    {
        TRespostaHttps r;
        r.Segurar = true;
        return r;
    }

    TRespostaHttps Autoriza()
    {
        if (aoReceberAutorizacao) aoReceberAutorizacao();
        const TFalha falha = std::exchange(falhaAutorizacao, TFalha::Nenhuma);
        if (falha == TFalha::Segura) return Calada();
        const QString chave = sefaz.chave;
        const QString digest = sefaz.digest;
        int cStat = 100;
        QString motivo = QStringLiteral("Autorizado o uso da NF-e");
        if (notas.contains(chave)) {
            cStat = 204;
            motivo = QStringLiteral("Rejeição: Duplicidade de NF-e [nRec:351000000000001]");
        } else if (inutilizados.contains(NumeroDaChave(chave))) {
            cStat = 206;
            motivo = QStringLiteral("Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ");
        } else {
            for (auto it = notas.cbegin(); it != notas.cend(); ++it)
                if (NumeroDaChave(it.key()) == NumeroDaChave(chave)) {
                    cStat = 539;
                    motivo = QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe:%1]")
                                 .arg(it.key());
                }
        }
        if (cStat == 100) notas[chave].digest = digest;
        if (cStat == 100) documentos[chave] = Elemento(sefaz.pedidoAutorizacao, QStringLiteral("NFe"));
        if (falha == TFalha::GuardaESegura) return Calada();
        if (falha == TFalha::GuardaEPerde) return TAutorizadora::Perdida()();
        return Responde(QStringLiteral("autorizacao"),
                        RetEnvi(104, QStringLiteral("Lote processado"),
                                ProtNFe(chave, cStat, motivo, notas.contains(chave) ? notas[chave].digest : digest,
                                        QStringLiteral("135260000000001"))));
    }

    TRespostaHttps Consulta(const QString& chave)
    {
        ++consultas;
        if (segurarConsultas) return Calada();
        if (!notas.contains(chave)) return Responde(QStringLiteral("consulta"), RetConsSit(chave, 217, QString()));
        const TNotaGuardada& n = notas[chave];
        return Responde(QStringLiteral("consulta"),
                        QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                       "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>"
                                       "%2</xMotivo><cUF>35</cUF><dhRecbto>2026-12-13T10:10:00-03:00</dhRecbto><chNFe>")
                                .arg(n.cancelada ? 101 : 100)
                                .arg(n.cancelada ? QStringLiteral("Cancelamento de NF-e homologado")
                                                 : QStringLiteral("Autorizado o uso da NF-e")) +
                            chave + QStringLiteral("</chNFe>") +
                            ProtNFe(chave, 100, QStringLiteral("Autorizado o uso da NF-e"), n.digest,
                                    QStringLiteral("135260000000001")) +
                            n.procEventos.join(QString()) + QStringLiteral("</retConsSitNFe>"));
    }

    TRespostaHttps Evento(const QString& pedido)
    {
        const QString evento = Elemento(pedido, QStringLiteral("evento"));
        const QString chave = Tag(evento, QStringLiteral("chNFe"));
        const QString tipo = Tag(evento, QStringLiteral("tpEvento"));
        const QString seq = Tag(evento, QStringLiteral("nSeqEvento"));
        int cStat = 135;
        QString motivo = QStringLiteral("Evento registrado e vinculado a NF-e");
        if (!notas.contains(chave)) {
            cStat = 217;
            motivo = QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ");
        } else if (notas[chave].eventos.contains(tipo + QLatin1Char('|') + seq) ||
                   (tipo == QStringLiteral("110111") && notas[chave].cancelada)) {
            cStat = 573;
            motivo = QStringLiteral("Rejeição: Duplicidade de evento");
        } else if (notas[chave].cancelada) {
            cStat = 218;
            motivo = QStringLiteral("Rejeição: NF-e já está cancelada na base de dados da SEFAZ");
        } else if (tipo == QStringLiteral("110112")) {
            // A substituta tem de ser outra NFC-e autorizada do emitente.
            const QString ref = Tag(evento, QStringLiteral("chNFeRef"));
            if (ref == chave || !notas.contains(ref) || notas[ref].cancelada) {
                cStat = 690;
                motivo = QStringLiteral("Rejeição: NFC-e substituta inexistente ou não autorizada");
            }
        }
        const QString ret =
            QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic>"
                           "<cOrgao>35</cOrgao><cStat>%1</cStat><xMotivo>%2</xMotivo><chNFe>%3</chNFe><tpEvento>%4"
                           "</tpEvento><nSeqEvento>%5</nSeqEvento><dhRegEvento>%6</dhRegEvento>")
                .arg(cStat)
                .arg(motivo, chave, tipo, seq, Hora) +
            (cStat == 135 ? QStringLiteral("<nProt>1352600000%1</nProt>").arg(++protocolos, 5, 10, QLatin1Char('0'))
                          : QString()) +
            QStringLiteral("</infEvento></retEvento>");
        if (cStat == 135) {
            TNotaGuardada& n = notas[chave];
            n.eventos.insert(tipo + QLatin1Char('|') + seq);
            if (tipo == QStringLiteral("110111") || tipo == QStringLiteral("110112")) n.cancelada = true;
            n.procEventos << QStringLiteral("<procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                                 evento + ret + QStringLiteral("</procEventoNFe>");
        }
        return Responde(QStringLiteral("evento"),
                        QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                       "<idLote>%1</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35"
                                       "</cOrgao><cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo>")
                                .arg(Tag(pedido, QStringLiteral("idLote"))) +
                            ret + QStringLiteral("</retEnvEvento>"));
    }

    TRespostaHttps Inutiliza(const QString& p)
    {
        const QString mod = Tag(p, QStringLiteral("mod"));
        const QString numero = QStringLiteral("%1%2")
                                   .arg(Tag(p, QStringLiteral("serie")).toInt(), 3, 10, QLatin1Char('0'))
                                   .arg(Tag(p, QStringLiteral("nNFIni")).toInt(), 9, 10, QLatin1Char('0'));
        const QString faixa = mod + QLatin1Char('|') + numero;
        int cStat = 102;
        QString motivo = QStringLiteral("Inutilização de número homologado");
        if (inutilizados.contains(faixa)) {
            cStat = 563;
            motivo = QStringLiteral("Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização");
        } else {
            for (auto it = notas.cbegin(); it != notas.cend(); ++it)
                if (NumeroDaChave(it.key()) == faixa) {
                    cStat = 241;
                    motivo = QStringLiteral("Rejeição: Um número da faixa já foi utilizado");
                }
        }
        if (cStat == 102) inutilizados.insert(faixa);
        return Responde(
            QStringLiteral("inutilizacao"),
            QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>2"
                           "</tpAmb><verAplic>SP_NFE</verAplic><cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                           "<ano>%3</ano><CNPJ>%4</CNPJ><mod>%5</mod><serie>%6</serie><nNFIni>%7</nNFIni><nNFFin>%8"
                           "</nNFFin><dhRecbto>%9</dhRecbto>")
                    .arg(cStat)
                    .arg(motivo, Tag(p, QStringLiteral("ano")), Tag(p, QStringLiteral("CNPJ")), mod,
                         Tag(p, QStringLiteral("serie")), Tag(p, QStringLiteral("nNFIni")),
                         Tag(p, QStringLiteral("nNFFin")), Hora) +
                (cStat == 102 ? QStringLiteral("<nProt>135260000000321</nProt>") : QString()) +
                QStringLiteral("</infInut></retInutNFe>"));
    }

    void Perde(const QString& rota)
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        perder.insert(rota);
    }
    bool Pendente(const QString& rota)
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        return perder.contains(rota);
    }

    // --- o programa

    // NF-e 55 de uma venda a prazo para o mercado, pronta para transmitir.
    int NFeDaVenda()
    {
        const int venda = ++proximaVenda;
        const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
        const int vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
        banco.Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, ATIVO) VALUES (%1, 60, 1, %2, 1, CURRENT_DATE, TRUE)")
                          .arg(venda)
                          .arg(tipoVenda));
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, QTD, VALOR, "
                                     "DESCONTO) VALUES (%1, 500, %2, 'CAFE MOIDO', 3, 10, 0)")
                          .arg(venda)
                          .arg(vendedor));
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                     "ID_USUARIO, VALOR, TROCO, DESCR, ATIVO) VALUES (%1, 1, 1, 1, 30, 0, '', TRUE)")
                          .arg(venda));
        int idNF = 0;
        EXPECT_TRUE(NovoNFVendaModel()->gera(venda, 55, idNF, QString()))
            << dialogos.Mensagens().join(QLatin1Char('|')).toStdString();
        return idNF;
    }

    std::shared_ptr<INF> Linha(int id)
    {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        return nf;
    }
    int Situacao(int id) { return int(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id))); }

    // Transmite; com a resposta perdida, a ponte reenvia o texto guardado ou
    // consulta a chave: a NF termina autorizada do mesmo jeito.
    void Autorizada(int id)
    {
        TRetornoNF r;
        const bool ok = dox->TransmiteNF(id, r);
        if (!ok && r.TalvezAutorizada) {
            ASSERT_TRUE(NovoNFController()->Consulta(id)) << Dialogos();
        } else {
            ASSERT_TRUE(ok) << r.xMotivo.toStdString();
        }
        EXPECT_EQ(Situacao(id), 2) << r.xMotivo.toStdString();
    }
    std::string Dialogos() { return dialogos.Mensagens().join(QLatin1Char('|')).toStdString(); }

    // Consulta como o usuário faz na lista; sem resposta, ele consulta de novo.
    void Consulta(int id, bool perde)
    {
        if (perde) Perde(QStringLiteral("consulta"));
        dialogos.Limpa();
        NovoNFController()->Consulta(id);
        if (perde) {
            EXPECT_FALSE(Pendente(QStringLiteral("consulta")));
            dialogos.Limpa();
            EXPECT_TRUE(NovoNFController()->Consulta(id)) << Dialogos();
        }
    }

    // A situação de cada NF no banco é a da autorizadora, e cada XML
    // guardado é válido pelo esquema oficial e tem a assinatura conferida.
    void ConfereTudo(const QMap<int, int>& esperadas)
    {
        QMap<QString, TNotaGuardada> n;
        QSet<QString> inut;
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            n = notas;
            inut = inutilizados;
        }
        for (auto it = esperadas.cbegin(); it != esperadas.cend(); ++it) {
            SCOPED_TRACE(QStringLiteral("NF %1").arg(it.key()).toStdString());
            const auto nf = Linha(it.key());
            ASSERT_TRUE(nf);
            EXPECT_EQ(nf->GetSITUACAO(), it.value());
            if (it.value() == 6) {
                EXPECT_TRUE(inut.contains(QStringLiteral("%1|%2").arg(nf->GetMODELO()).arg(
                    QStringLiteral("%1%2").arg(nf->GetSERIE().toInt(), 3, 10, QLatin1Char('0')).arg(nf->GetNNF(), 9, 10,
                                                                                                     QLatin1Char('0')))));
                continue;
            }
            ASSERT_TRUE(n.contains(nf->GetCHAVE())) << "a SEFAZ não tem a chave da NF";
            EXPECT_EQ(n[nf->GetCHAVE()].cancelada, it.value() == 4);
            const QString xml = nf->GetXML();
            EXPECT_EQ(ErrosPeloEsquemaDoDocumento(xml), QString());
            EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc")));
            EXPECT_EQ(Tag(xml, QStringLiteral("DigestValue")).trimmed(), n[nf->GetCHAVE()].digest);
            const QString assinatura = ApoioComponenteNFe::Xmlsec(pasta, xml, QStringLiteral("infNFe"));
            if (assinatura != QStringLiteral("pular")) {
                EXPECT_EQ(assinatura, QString());
            }
        }
        // Cada evento e inutilização guardados: válidos e assinados.
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ID_NF, TIPO, SEQUENCIA, XML, CSTAT FROM NF_EVENTOS ORDER BY ID"));
        db.Query.Open();
        int eventos = 0;
        for (; !db.Query.Eof(); db.Query.Next()) {
            ++eventos;
            const int tipo = db.Query.Fields(1).AsInteger();
            const QString xml = db.Query.Fields(3).AsString();
            SCOPED_TRACE(QStringLiteral("evento tipo %1 seq %2 da NF %3")
                             .arg(tipo)
                             .arg(db.Query.Fields(2).AsInteger())
                             .arg(db.Query.Fields(0).AsInteger())
                             .toStdString());
            EXPECT_EQ(ErrosPeloEsquemaDoDocumento(xml), QString()) << xml.left(300).toStdString();
            const QString assinatura = ApoioComponenteNFe::Xmlsec(pasta, xml, tipo == 3 ? QStringLiteral("infInut") : QStringLiteral("infEvento"));
            if (assinatura != QStringLiteral("pular")) {
                EXPECT_EQ(assinatura, QString());
            }
        }
        db.Query.Close();
        int registrados = int(inut.size());
        for (const TNotaGuardada& g : n) registrados += int(g.eventos.size());
        EXPECT_EQ(eventos, registrados) << "eventos no banco e na SEFAZ";
    }

    QMap<QString, TNotaGuardada> notas;
    QMap<QString, QString> documentos; // chave -> o NFe recebido, como chegou
    // Chamado a cada pedido de autorização que chega (com sefaz.trava presa).
    std::function<void()> aoReceberAutorizacao;
    TFalha falhaAutorizacao = TFalha::Nenhuma;
    bool segurarConsultas = false;
    QSet<QString> inutilizados;
    QSet<QString> perder;
    int consultas = 0;
    int protocolos = 0;
    int proximaVenda = 70;
};

TEST_F(AutorizadoraComMemoria, CadaOperacaoComARespostaEntregueEPerdidaUmaVez)
{
    const QString justCancela = QStringLiteral("Cancelada a pedido do cliente na loja");
    const QString justInutiliza = QStringLiteral("Numero pulado por falha do sistema");
    for (const bool perde : {false, true}) {
        SCOPED_TRACE(perde ? "resposta perdida uma vez" : "resposta entregue");
        QMap<int, int> esperadas;
        auto perdeSe = [&](const char* rota) {
            if (perde) Perde(QString::fromLatin1(rota));
        };

        // NF-e 55 de uma venda.
        const int nfe = NFeDaVenda();
        ASSERT_GT(nfe, 0);
        perdeSe("autorizacao");
        Autorizada(nfe);
        EXPECT_FALSE(Pendente(QStringLiteral("autorizacao")));

        // NFC-e autorizada e cancelada.
        const int nfce = NFCe();
        Autorizada(nfce);
        perdeSe("evento");
        dialogos.Limpa();
        dialogos.RespondeConfirma(true).RespondeTexto(justCancela);
        EXPECT_TRUE(NovoNFController()->Cancela(nfce)) << Dialogos();
        EXPECT_FALSE(Pendente(QStringLiteral("evento")));
        EXPECT_EQ(Situacao(nfce), 4) << Dialogos();

        // Duas cartas de correção na NF-e, depois o cancelamento dela.
        for (int carta = 1; carta <= 2; ++carta) {
            perdeSe("evento");
            dialogos.Limpa();
            dialogos.RespondeConfirma(true).RespondeMemo(
                QStringLiteral("Correcao numero %1 do endereco de entrega da mercadoria").arg(carta));
            EXPECT_TRUE(NovoNFController()->CartaCorrecao(nfe)) << Dialogos();
            EXPECT_TRUE(NovoNFEventoModel()->existe(nfe, 2, carta)) << carta;
        }
        perdeSe("evento");
        dialogos.Limpa();
        dialogos.RespondeConfirma(true).RespondeTexto(justCancela);
        EXPECT_TRUE(NovoNFController()->Cancela(nfe)) << Dialogos();
        EXPECT_EQ(Situacao(nfe), 4) << Dialogos();

        // Inutilização de um número nunca usado. Sem a resposta, a NF fica
        // como estava e o usuário pede de novo: a SEFAZ diz que a faixa já
        // está inutilizada (563) e a NF é marcada.
        const int livre = NFCe();
        perdeSe("inutilizacao");
        dialogos.Limpa();
        dialogos.RespondeConfirma(true).RespondeTexto(justInutiliza);
        const bool inutilizou = NovoNFController()->Inutiliza(livre);
        EXPECT_EQ(inutilizou, !perde) << Dialogos();
        if (perde) {
            EXPECT_EQ(Situacao(livre), 0);
            EXPECT_TRUE(dialogos.Mensagens().join(QLatin1Char('|')).contains(QStringLiteral("pode ter sido registrada")))
                << Dialogos();
            dialogos.Limpa();
            dialogos.RespondeConfirma(true).RespondeTexto(justInutiliza);
            EXPECT_TRUE(NovoNFController()->Inutiliza(livre)) << Dialogos();
        }
        EXPECT_EQ(Situacao(livre), 6);

        // Uma consulta de cada: a situação não muda e nada é perdido.
        for (const int id : {nfe, nfce}) Consulta(id, perde);
        esperadas[nfe] = 4;
        esperadas[nfce] = 4;
        esperadas[livre] = 6;
        ConfereTudo(esperadas);
    }
}

// A venda no caixa com a autorizadora falhando de cada jeito: o cliente sai
// com um DANFCe válido, e no fim (o envio e a resolução em segundo plano) a
// venda tem um documento autorizado só, nenhum número tem duas chaves, e a
// chave de todo DANFCe impresso está autorizada.
class BalcaoNoPrazo : public AutorizadoraComMemoria {
protected:
    void SetUp() override
    {
        AutorizadoraComMemoria::SetUp();
        Config->SetNFSerie65(1);
        Config->SetDANFCeSaida(2);
        Config->SetNFCePrazoBalcao(IConfigFiscal::PrazoBalcaoMinimo * FatorTempoTeste());
        TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
        RegistraPonteNF();
    }
    void TearDown() override
    {
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        if (buraco >= 0) ::close(buraco);
        AutorizadoraComMemoria::TearDown();
    }

    void Roteiro(TFalha autorizacao, bool consultasCaladas)
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        falhaAutorizacao = autorizacao;
        segurarConsultas = consultasCaladas;
    }

    // Endereço de um servidor que aceita a conexão e nunca responde (nem ao
    // aperto de mão TLS): o sistema completa a conexão pela fila do socket.
    QString BuracoNegro()
    {
        if (buraco < 0) {
            buraco = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in end{};
            end.sin_family = AF_INET;
            end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t tam = sizeof end;
            EXPECT_EQ(::bind(buraco, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
            EXPECT_EQ(::listen(buraco, 16), 0);
            EXPECT_EQ(::getsockname(buraco, reinterpret_cast<sockaddr*>(&end), &tam), 0);
            portaBuraco = ntohs(end.sin_port);
        }
        return QStringLiteral("https://127.0.0.1:%1").arg(portaBuraco);
    }

    // Fecha o carrinho do terminal 1 com a NFC-e pelo caminho da tela de
    // fechamento, pago em dinheiro e sem CPF na nota.
    bool FechaComNFCe(int tipoVenda, Currency pago, int& venda, bool& emitida)
    {
        dialogos.Limpa();
        dialogos.Cancela(TTipoDialogo::InputDoc);
        TNFDoFechamento nf;
        nf.Modelo = 65;
        venda = 0;
        emitida = false;
        return FechaVendaComNF(*NovoVendaController(), 1, tipoVenda, {{1, 0, pago, Currency(), QString()}}, {}, nf,
                               venda, emitida);
    }

    // Venda de 10,00 ao consumidor, paga em dinheiro.
    int VendaAoConsumidor()
    {
        const int venda = ++proximaVenda;
        const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
        const int vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
        banco.Executa(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                     "DATA, ATIVO) VALUES (%1, 1, 1, %2, 1, CURRENT_DATE, TRUE)")
                          .arg(venda)
                          .arg(tipoVenda));
        banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, QTD, VALOR, "
                                     "DESCONTO) VALUES (%1, 500, %2, 'CAFE MOIDO', 1, 10, 0)")
                          .arg(venda)
                          .arg(vendedor));
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                     "ID_USUARIO, VALOR, TROCO, DESCR, ATIVO) VALUES (%1, 1, 1, 1, 10, 0, '', TRUE)")
                          .arg(venda));
        return venda;
    }

    // As chaves dos DANFCe gravados em PDF até agora.
    QSet<QString> DANFCesImpressos()
    {
        QSet<QString> chaves;
        const QDir pdfs(QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe")));
        for (const QString& f : pdfs.entryList({QStringLiteral("*-nfe.pdf")}, QDir::Files))
            chaves.insert(f.left(44));
        return chaves;
    }

    QList<int> NFsDaVenda(int venda)
    {
        QList<int> ids;
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ID FROM NF WHERE ID_VENDA = :V ORDER BY ID"));
        db.Query.ParamByName(QStringLiteral("V")).SetInteger(venda);
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next()) ids << db.Query.Fields(0).AsInteger();
        db.Conexao.Commit();
        return ids;
    }

    int buraco = -1;
    int portaBuraco = 0;
};

TEST_F(BalcaoNoPrazo, ClienteSaiComDANFCeValidoEAVendaTerminaComUmDocumentoSo)
{
    enum class TSaida { Autorizada, ContingenciaMesmoNumero, Substituida };
    struct TCaso {
        const char* nome;
        const char* endereco; // "sefaz", "recusada" ou "buraco"
        TFalha autorizacao;
        bool consultasCaladas; // no caixa
        TSaida saida;
        int primeiraNoFim;     // situação final da primeira NF da venda
    };
    const TCaso casos[] = {
        {"conexão recusada", "recusada", TFalha::Nenhuma, false, TSaida::ContingenciaMesmoNumero, 2},
        {"buraco negro: aceita e não responde", "buraco", TFalha::Nenhuma, false, TSaida::ContingenciaMesmoNumero, 2},
        {"resposta perdida, a consulta confirma", "sefaz", TFalha::GuardaEPerde, false, TSaida::Autorizada, 2},
        {"resposta depois do prazo, autorizada: cancelada por substituição", "sefaz", TFalha::GuardaESegura, true,
         TSaida::Substituida, 4},
        {"sem resposta e não recebida: número inutilizado", "sefaz", TFalha::Segura, true, TSaida::Substituida, 6},
    };
    const QString enderecoReal = enderecoSefaz;
    QMap<int, int> esperadas;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString endereco = QString::fromLatin1(c.endereco);
        enderecoSefaz = endereco == QLatin1String("recusada") ? QStringLiteral("https://127.0.0.1:9")
                        : endereco == QLatin1String("buraco") ? BuracoNegro()
                                                              : enderecoReal;
        Roteiro(c.autorizacao, c.consultasCaladas);
        const int venda = VendaAoConsumidor();
        const QSet<QString> antes = DANFCesImpressos();
        dialogos.Limpa();
        dialogos.RespondeDoc(QString());
        if (c.saida != TSaida::Autorizada) dialogos.RespondeConfirma(true);
        EXPECT_TRUE(NovoNFController()->EmiteDaVenda(venda, 65, QString())) << Dialogos();
        EXPECT_EQ(dialogos.Pendentes(), 0) << Dialogos();

        // O DANFCe saiu na hora, um só, da NF que ficou na venda.
        const QList<int> daVenda = NFsDaVenda(venda);
        ASSERT_EQ(daVenda.size(), 1) << Dialogos();
        const int valida = daVenda.front();
        const QSet<QString> impressos = DANFCesImpressos() - antes;
        ASSERT_EQ(impressos.size(), 1) << Dialogos();
        EXPECT_EQ(*impressos.begin(), Linha(valida)->GetCHAVE());
        // A pergunta da contingência tem Sim como padrão.
        for (const TDialogoRegistrado& d : dialogos.DoTipo(TTipoDialogo::Confirma)) {
            EXPECT_EQ(d.Padrao, 6) << d.Descricao().toStdString();
            EXPECT_TRUE(d.Texto.contains(c.saida == TSaida::Substituida ? QStringLiteral("PRÓXIMO número")
                                                                        : QStringLiteral("CONTINGÊNCIA OFFLINE")))
                << d.Texto.toStdString();
        }
        if (c.saida == TSaida::ContingenciaMesmoNumero) {
            // Nada saiu da máquina: a mesma NF, assinada uma vez em contingência.
            EXPECT_TRUE(dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto.contains(
                QStringLiteral("nada saiu desta máquina")));
            EXPECT_EQ(Linha(valida)->GetTPEMIS(), 9);
        }
        int primeira = valida;
        if (c.saida == TSaida::Substituida) {
            // A primeira saiu da venda e aguarda a resolução; a nova é a
            // seguinte, em contingência.
            primeira = int(banco.Inteiro(QStringLiteral("SELECT ID_NF FROM NF_SUBSTITUICOES WHERE ID_NF_SUBSTITUTA = %1")
                                             .arg(valida)));
            ASSERT_GT(primeira, 0);
            EXPECT_EQ(Linha(valida)->GetNNF(), Linha(primeira)->GetNNF() + 1);
            EXPECT_EQ(Linha(valida)->GetTPEMIS(), 9);
            TRetornoNF r;
            EXPECT_FALSE(dox->TransmiteNF(primeira, r)) << "a substituída não vai mais à SEFAZ";
            EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("substituída"))) << r.xMotivo.toStdString();
        }

        // A SEFAZ volta: o envio em segundo plano e a resolução.
        enderecoSefaz = enderecoReal;
        Roteiro(TFalha::Nenhuma, false);
        const TResolucaoSubstituicoes resolucao = TEnvioContingencia().Rodada().Substituicoes;
        EXPECT_EQ(resolucao.Aguardando, 0);
        EXPECT_TRUE(SubstituicoesPendentes().empty());
        EXPECT_EQ(Situacao(valida), 2) << Dialogos();
        esperadas[valida] = 2;
        if (primeira != valida) {
            EXPECT_EQ(Situacao(primeira), c.primeiraNoFim);
            EXPECT_EQ(resolucao.Canceladas, c.primeiraNoFim == 4 ? 1 : 0);
            EXPECT_EQ(resolucao.Inutilizadas, c.primeiraNoFim == 6 ? 1 : 0);
            // A lista de NF diz como a primeira terminou.
            EXPECT_TRUE(Linha(primeira)->GetXMOTIVO().contains(QString::number(Linha(valida)->GetNNF())))
                << Linha(primeira)->GetXMOTIVO().toStdString();
            esperadas[primeira] = c.primeiraNoFim;
        }
        // O DANFCe entregue é o documento que a SEFAZ autorizou, byte a byte.
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            const QString chave = Linha(valida)->GetCHAVE();
            ASSERT_TRUE(notas.contains(chave));
            EXPECT_FALSE(notas[chave].cancelada);
            EXPECT_EQ(Elemento(Linha(valida)->GetXML(), QStringLiteral("NFe")), documentos.value(chave));
        }
    }
    // Nenhum número com duas chaves, nem autorizado e inutilizado.
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        QSet<QString> numeros;
        for (auto it = notas.cbegin(); it != notas.cend(); ++it) {
            const QString numero = NumeroDaChave(it.key());
            EXPECT_FALSE(numeros.contains(numero)) << numero.toStdString();
            EXPECT_FALSE(inutilizados.contains(numero)) << numero.toStdString();
            numeros.insert(numero);
        }
    }
    ConfereTudo(esperadas);
}

// No caixa, a NFC-e da venda fica sem resposta no prazo, o operador aceita a
// contingência com o PRÓXIMO número, e outra estação está com a numeração das
// notas presa (do envio da primeira até o fim do fechamento). A substituta
// espera pela numeração e, sem ela, o operador lê em português que a venda
// está gravada e o que fazer (nunca o texto do banco). A partida seguinte
// consulta a primeira: autorizada, o DANFCe dela sai; não recebida, a
// substituta é oferecida de novo e sai em contingência, e a primeira termina
// inutilizada. Cada venda acaba com um documento só, o do DANFCe.
TEST_F(BalcaoNoPrazo, SubstitutaComANumeracaoPresaDizOQueFazerEAPartidaEntregaODocumento)
{
    struct TCaso {
        const char* nome;
        TFalha autorizacao;
        bool primeiraAutorizada;
    };
    const TCaso casos[] = {
        {"a primeira foi autorizada, a resposta veio tarde", TFalha::GuardaESegura, true},
        {"a primeira não chegou à SEFAZ", TFalha::Segura, false},
    };
    Config->SetTerminal(1);
    const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
    const int vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
    QMap<int, int> esperadas;
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro(c.autorizacao, true);
        // A outra estação prende a numeração quando a primeira chega à SEFAZ
        // (a primeira já está gravada) e só solta depois do fechamento.
        std::optional<TQuorDB> outraEstacao;
        aoReceberAutorizacao = [&outraEstacao] {
            if (outraEstacao) return;
            outraEstacao.emplace();
            outraEstacao->Query.SetSQL(QStringLiteral("UPDATE CONFIG SET VALOR = VALOR WHERE CAMPO = 'NF_NUMERO_65'"));
            outraEstacao->Query.ExecSQL();
        };
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, %1, 500, 'CAFE MOIDO', 10, 1, 0, "
                                     "CURRENT_DATE, CURRENT_TIME)")
                          .arg(vendedor));
        const QSet<QString> antes = DANFCesImpressos();
        dialogos.Limpa();
        dialogos.RespondeDoc(QString());
        dialogos.RespondeConfirma(true);  // contingência com o PRÓXIMO número
        dialogos.RespondeConfirma(false); // tentar gerar a substituta de novo agora: não
        TNFDoFechamento nf;
        nf.Modelo = 65;
        int venda = 0;
        bool emitida = true;
        const bool fechou = FechaVendaComNF(*NovoVendaController(), 1, tipoVenda,
                                            {{1, 0, Currency(10), Currency(), QString()}}, {}, nf, venda, emitida);
        aoReceberAutorizacao = nullptr;
        ASSERT_TRUE(outraEstacao.has_value()) << "a primeira não chegou a ser enviada: " << Dialogos();
        DesfazTransacao(*outraEstacao);
        outraEstacao.reset();
        EXPECT_TRUE(fechou) << Dialogos();
        EXPECT_FALSE(emitida);
        EXPECT_EQ(dialogos.Pendentes(), 0) << Dialogos();
        // A venda gravada, com a primeira nota ainda sem desfecho, e nada impresso.
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID = %1").arg(venda)), 1);
        const QList<int> daVenda = NFsDaVenda(venda);
        ASSERT_EQ(daVenda.size(), 1) << Dialogos();
        const int primeira = daVenda.front();
        EXPECT_TRUE(DANFCesImpressos() == antes);
        // O que o operador leu: a venda gravada, o que houve e o que fazer;
        // nenhum texto do banco.
        const QString erros = dialogos.Erros().join(QLatin1Char('\n'));
        EXPECT_TRUE(erros.contains(QStringLiteral("A venda nº %1 está GRAVADA").arg(venda))) << Dialogos();
        EXPECT_TRUE(erros.contains(QStringLiteral("numeração das notas presa"))) << Dialogos();
        EXPECT_TRUE(erros.contains(QStringLiteral("Ao abrir o programa de novo"))) << Dialogos();
        for (const QString& cru : {QStringLiteral("Erro:"), QStringLiteral("deadlock"), QStringLiteral("Linha:"),
                                   QStringLiteral("TNFModel"), QStringLiteral("concurrent")})
            EXPECT_FALSE(dialogos.Mensagens().join(QLatin1Char('|')).contains(cru)) << cru.toStdString() << ": "
                                                                                   << Dialogos();

        // A próxima partida desta estação, com a SEFAZ de volta.
        Roteiro(TFalha::Nenhuma, false);
        dialogos.Limpa();
        dialogos.RespondeConfirma(true); // o DANFCe da primeira, ou a substituta
        RetomaVendasInterrompidasNFCe(1);
        EXPECT_EQ(dialogos.Pendentes(), 0) << Dialogos();
        int valida = primeira;
        if (!c.primeiraAutorizada) {
            valida = int(banco.Inteiro(
                QStringLiteral("SELECT ID_NF_SUBSTITUTA FROM NF_SUBSTITUICOES WHERE ID_NF = %1").arg(primeira)));
            ASSERT_GT(valida, 0) << Dialogos();
            EXPECT_EQ(Linha(valida)->GetTPEMIS(), 9);
            EXPECT_EQ(NFsDaVenda(venda), QList<int>{valida});
            const TResolucaoSubstituicoes resolucao = TEnvioContingencia().Rodada().Substituicoes;
            EXPECT_EQ(resolucao.Inutilizadas, 1);
            esperadas[primeira] = 6;
        }
        EXPECT_EQ(Situacao(valida), 2) << Dialogos();
        esperadas[valida] = 2;
        const QSet<QString> impressos = DANFCesImpressos() - antes;
        ASSERT_EQ(impressos.size(), 1) << Dialogos();
        EXPECT_EQ(*impressos.begin(), Linha(valida)->GetCHAVE());
        // Terminada, a venda não é oferecida de novo.
        dialogos.Limpa();
        RetomaVendasInterrompidasNFCe(1);
        EXPECT_TRUE(dialogos.Dialogos().isEmpty()) << Dialogos();
    }
    ConfereTudo(esperadas);
}

// A estação morta com a NFC-e da contingência saindo, antes de o pedido sair:
// a versão ficou "enviando" e a NF "transmitindo". O Consultar recebe 217 e a
// devolve para a fila como está, sem oferecer correção; Transmitir manda o
// mesmo texto do DANFCe entregue, nunca um documento assinado de novo. O
// mesmo vale para a versão que uma consulta antiga deu como recusada (217).
TEST_F(BalcaoNoPrazo, Contingencia217VoltaParaAFilaESaiOMesmoTexto)
{
    Config->SetNFContingencia(true);
    for (const bool recusadaAntes : {false, true}) {
        SCOPED_TRACE(recusadaAntes ? "recusada por uma consulta antiga" : "morta antes do pedido sair");
        const int id = NFCe();
        TRetornoNF r;
        ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
        TEnvioNF guardada;
        ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, guardada));
        // O envio da rodada deixa a tentativa e a posse do processo que o
        // fazia (o deste teste, sem envio vivo nele: parado).
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = 0, TENTATIVA = CURRENT_TIMESTAMP, POSSE = '%1' "
                                     "WHERE ID = %2")
                          .arg(PosseDestaEstacao())
                          .arg(guardada.ID));
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
        if (recusadaAntes) {
            banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = 3, CSTAT = 217 WHERE ID = %1").arg(guardada.ID));
            banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 3 WHERE ID = %1").arg(id));
        } else {
            dialogos.Limpa();
            EXPECT_TRUE(NovoNFController()->Consulta(id)) << Dialogos();
            const QString visto = dialogos.Mensagens().join(QLatin1Char('|'));
            EXPECT_TRUE(visto.contains(QStringLiteral("CONTINGÊNCIA"))) << visto.toStdString();
            EXPECT_FALSE(visto.contains(QStringLiteral("corrigir"))) << visto.toStdString();
            TEnvioNF depois;
            ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, depois));
            EXPECT_EQ(depois.ID, guardada.ID);
            EXPECT_TRUE(NFComEnvioPendente(id));
        }
        dialogos.Limpa();
        dialogos.RespondeDoc(QString());
        EXPECT_TRUE(NovoNFController()->Transmite(id)) << Dialogos();
        EXPECT_EQ(Situacao(id), 2) << Dialogos();
        EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), size_t(1)) << "assinada de novo";
        std::lock_guard<std::mutex> g(sefaz.trava);
        EXPECT_EQ(documentos.value(guardada.Chave), Elemento(guardada.XML, QStringLiteral("NFe")));
    }
}


// A ponte de verdade, vista entre a confirmação do fechamento da venda e o
// envio da NFC-e: AntesDoEnvio roda ali; com Morre, a estação para ali
// (nada é enviado e nada mais é gravado, como numa queda).
class TPonteAteOEnvio final : public IPonteNF {
public:
    explicit TPonteAteOEnvio(std::shared_ptr<IPonteNF> real) : m_real(std::move(real)) {}
    struct TQueda {};
    std::function<void(int id)> AntesDoEnvio;
    bool Morre = false;
    // Transações abertas pelo envio e pela gravação da resposta.
    quint64 TransacoesDoEnvio = 0;

    std::shared_ptr<TDadosNF> LeNFParaTransmitir(TQuorDB& db, int id) override
    {
        return m_real->LeNFParaTransmitir(db, id);
    }
    std::optional<bool> EnvioPendenteNaLeitura(const TDadosNF& dados) override
    {
        return m_real->EnvioPendenteNaLeitura(dados);
    }
    bool RegistraEnvioNaTransacao(TQuorDB& db, TDadosNF& dados) override
    {
        return m_real->RegistraEnvioNaTransacao(db, dados);
    }
    bool TransmiteNF(int id, TRetornoNF& retorno) override { return m_real->TransmiteNF(id, retorno); }
    bool TransmiteNFLida(int id, std::shared_ptr<TDadosNF> dados, TRetornoNF& retorno) override
    {
        return m_real->TransmiteNFLida(id, std::move(dados), retorno);
    }
    bool TransmiteNFNoPrazo(int id, std::shared_ptr<TDadosNF> dados, int prazoMs, TRetornoNF& retorno) override
    {
        if (AntesDoEnvio) AntesDoEnvio(id);
        if (Morre) throw TQueda{};
        const quint64 antes = TransacoesIniciadas();
        const bool autorizada = m_real->TransmiteNFNoPrazo(id, std::move(dados), prazoMs, retorno);
        TransacoesDoEnvio = TransacoesIniciadas() - antes;
        return autorizada;
    }
    bool EmiteContingenciaNF(int id, TRetornoNF& retorno) override { return m_real->EmiteContingenciaNF(id, retorno); }
    bool ImprimeNF(int id, int formato, QString& mensagem) override { return m_real->ImprimeNF(id, formato, mensagem); }
    bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) override
    {
        return m_real->ConsultaNF(id, retorno, mensagem);
    }
    bool ExportaNF(int id, const QString& pasta, QString& mensagem) override
    {
        return m_real->ExportaNF(id, pasta, mensagem);
    }
    bool CancelaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        return m_real->CancelaNF(id, justificativa, mensagem);
    }
    bool CancelaSubstituicaoNF(int id, const QString& chave, const QString& justificativa, QString& mensagem) override
    {
        return m_real->CancelaSubstituicaoNF(id, chave, justificativa, mensagem);
    }
    bool InutilizaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        return m_real->InutilizaNF(id, justificativa, mensagem);
    }
    bool InutilizaNumeracaoNF(int modelo, const QString& serie, int inicio, int fim, const QString& justificativa,
                              QString& mensagem) override
    {
        return m_real->InutilizaNumeracaoNF(modelo, serie, inicio, fim, justificativa, mensagem);
    }
    bool CartaCorrecaoNF(int id, const QString& texto, QString& mensagem) override
    {
        return m_real->CartaCorrecaoNF(id, texto, mensagem);
    }
    bool ImprimeEventoNF(int id, int idEvento, int tipo, QString& mensagem) override
    {
        return m_real->ImprimeEventoNF(id, idEvento, tipo, mensagem);
    }
    bool ExportaEventoNF(int id, int idEvento, int tipo, const QString& pasta, QString& mensagem) override
    {
        return m_real->ExportaEventoNF(id, idEvento, tipo, pasta, mensagem);
    }
    bool GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave,
                     QString& mensagem) override
    {
        return m_real->GeraChaveNF(modelo, serie, numero, mesAno, chave, mensagem);
    }

private:
    std::shared_ptr<IPonteNF> m_real;
};

// A venda do caixa com a NFC-e: o consumidor (o CPF digitado no caixa, ou o
// CPF e o nome perguntados) é perguntado antes do fechamento, e a transação
// que fecha a venda já grava a nota assinada e a versão que vai: entre a
// confirmação e o envio, a nota está em "transmitindo" com a chave, o
// consumidor e a versão, tudo gravado pela transação da venda. O envio
// manda exatamente essa versão, e só a resposta abre outra transação.
TEST_F(BalcaoNoPrazo, NotaAssinadaNaTransacaoDaVendaVaiComOConsumidorPerguntadoAntes)
{
    const struct {
        const char* nome;
        const char* digitado; // no caixa
        const char* perguntado; // na pergunta do CPF (nulo: cancelada)
        const char* nomeConsumidor;
        const char* cpf; // o que vai na nota ("" sem destinatário)
    } casos[] = {
        {"CPF digitado no caixa", "529.982.247-25", nullptr, "MARIA DA SILVA", "52998224725"},
        {"CPF e nome perguntados", "", "111.444.777-35", "JOAO SOUZA", "11144477735"},
        {"sem CPF", "", nullptr, "", ""},
    };
    Config->SetTerminal(1);
    const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
    const int vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
    auto ponte = std::make_shared<TPonteAteOEnvio>(PonteNF());
    DefinePonteNF(ponte);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, %1, 500, 'CAFE MOIDO', 10, 1, 0, "
                                     "CURRENT_DATE, CURRENT_TIME)")
                          .arg(vendedor));
        dialogos.Limpa();
        const bool comCPF = *c.cpf;
        if (!*c.digitado) {
            if (c.perguntado) dialogos.RespondeDoc(QString::fromLatin1(c.perguntado));
            else dialogos.Cancela(TTipoDialogo::InputDoc);
        }
        if (comCPF) dialogos.RespondeTexto(QString::fromLatin1(c.nomeConsumidor));
        // Entre a confirmação e o envio, visto de outra conexão.
        int situacao = -1, envios = -1;
        bool mesmaTransacao = false;
        QString chave, cpf, nome;
        ponte->AntesDoEnvio = [&](int id) {
            TQuorDB outra;
            outra.Query.SetSQL(QStringLiteral(
                "SELECT N.SITUACAO, N.CHAVE, N.DEST_CNPJCPF, N.DEST_XNOME, (SELECT COUNT(*) FROM NF_ENVIOS E WHERE "
                "E.ID_NF = N.ID AND E.RESULTADO = 0 AND E.CHAVE = N.CHAVE), IIF(N.RDB$RECORD_VERSION = (SELECT "
                "V.RDB$RECORD_VERSION FROM VENDAS V WHERE V.ID = N.ID_VENDA) AND N.RDB$RECORD_VERSION = (SELECT "
                "MAX(E.RDB$RECORD_VERSION) FROM NF_ENVIOS E WHERE E.ID_NF = N.ID), 1, 0) FROM NF N WHERE N.ID = :ID"));
            outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            outra.Query.Open();
            situacao = outra.Query.Fields(0).AsInteger();
            chave = outra.Query.Fields(1).AsString();
            cpf = outra.Query.Fields(2).AsString().trimmed();
            nome = outra.Query.Fields(3).AsString().trimmed();
            envios = outra.Query.Fields(4).AsInteger();
            mesmaTransacao = outra.Query.Fields(5).AsInteger() == 1;
            outra.Query.Close();
            outra.Conexao.Commit();
        };
        TNFDoFechamento nf;
        nf.Modelo = 65;
        nf.Documento = QString::fromLatin1(c.digitado);
        int venda = 0;
        bool emitida = false;
        const bool fechou = FechaVendaComNF(*NovoVendaController(), 1, tipoVenda,
                                            {{1, 0, Currency(10), Currency(), QString()}}, {}, nf, venda, emitida);
        ponte->AntesDoEnvio = nullptr;
        EXPECT_TRUE(fechou) << Dialogos();
        EXPECT_TRUE(emitida) << Dialogos();
        EXPECT_EQ(dialogos.Pendentes(), 0) << Dialogos();
        EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputDoc).size(), *c.digitado ? 0 : 1) << Dialogos();
        // A nota só foi gravada pela transação da venda até o envio; no
        // envio, só a resposta abre transação.
        EXPECT_EQ(ponte->TransacoesDoEnvio, 1u);
        EXPECT_EQ(situacao, 1);
        EXPECT_EQ(envios, 1);
        EXPECT_TRUE(mesmaTransacao) << "a nota e a versão gravadas fora da transação da venda";
        EXPECT_EQ(chave.size(), 44);
        EXPECT_EQ(cpf, QString::fromLatin1(c.cpf));
        if (comCPF) { EXPECT_EQ(nome, QString::fromLatin1(c.nomeConsumidor)); }
        const QList<int> daVenda = NFsDaVenda(venda);
        ASSERT_EQ(daVenda.size(), 1);
        const int id = daVenda.front();
        EXPECT_EQ(Situacao(id), 2) << Dialogos();
        EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), size_t(1)) << "assinada de novo";
        // O que a autorizadora guardou é a versão gravada no fechamento, com o consumidor.
        const TEnvioNF versao = NovoNFEnvioModel()->daNF(id).front();
        EXPECT_EQ(versao.Chave, chave);
        std::lock_guard<std::mutex> g(sefaz.trava);
        const QString recebido = documentos.value(chave);
        EXPECT_EQ(recebido, Elemento(versao.XML, QStringLiteral("NFe")));
        const QString dest = Elemento(recebido, QStringLiteral("dest"));
        // (O nome no XML de homologação é o texto fixo do ambiente; o da nota
        // foi conferido acima.)
        if (comCPF) {
            EXPECT_EQ(Tag(dest, QStringLiteral("CPF")), QString::fromLatin1(c.cpf)) << recebido.toStdString();
        } else {
            EXPECT_TRUE(dest.isEmpty()) << recebido.toStdString();
        }
    }
    DefinePonteNF(nullptr);
    RegistraPonteNF();
}

// A estação para (queda, fechada à força) depois da confirmação do
// fechamento e antes de a NFC-e sair: a nota está gravada em "transmitindo"
// com a versão assinada. A partida seguinte da estação a retoma pela
// consulta da chave e manda o MESMO documento: a autorizadora vê uma chave
// assinada uma vez só, e a venda termina autorizada, com o DANFCe.
TEST_F(BalcaoNoPrazo, EstacaoMortaEntreOFechamentoEOEnvioAProximaPartidaMandaAMesmaVersao)
{
    Config->SetTerminal(1);
    const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
    const int vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
    banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                 "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, %1, 500, 'CAFE MOIDO', 10, 1, 0, "
                                 "CURRENT_DATE, CURRENT_TIME)")
                      .arg(vendedor));
    auto ponte = std::make_shared<TPonteAteOEnvio>(PonteNF());
    ponte->Morre = true;
    DefinePonteNF(ponte);
    dialogos.Limpa();
    dialogos.RespondeDoc(QStringLiteral("111.444.777-35")).RespondeTexto(QStringLiteral("JOAO SOUZA"));
    TNFDoFechamento nf;
    nf.Modelo = 65;
    int venda = 0;
    bool emitida = false;
    try {
        FechaVendaComNF(*NovoVendaController(), 1, tipoVenda, {{1, 0, Currency(10), Currency(), QString()}}, {}, nf,
                        venda, emitida);
    } catch (const TPonteAteOEnvio::TQueda&) {
    }
    DefinePonteNF(nullptr);
    RegistraPonteNF();
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        ASSERT_EQ(sefaz.quantosEnvios, 0);
    }
    const int idVenda = int(banco.Inteiro(QStringLiteral("SELECT MAX(ID) FROM VENDAS")));
    const QList<int> daVenda = NFsDaVenda(idVenda);
    ASSERT_EQ(daVenda.size(), 1) << Dialogos();
    const int id = daVenda.front();
    EXPECT_EQ(Situacao(id), 1);
    const std::vector<TEnvioNF> versoes = NovoNFEnvioModel()->daNF(id);
    ASSERT_EQ(versoes.size(), size_t(1));
    const TEnvioNF gravada = versoes.front();
    EXPECT_EQ(gravada.Resultado, reEnviando);

    // A próxima partida desta estação.
    const QSet<QString> antes = DANFCesImpressos();
    dialogos.Limpa();
    RetomaVendasInterrompidasNFCe(1);
    EXPECT_EQ(Situacao(id), 2) << Dialogos();
    EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), size_t(1)) << "assinada de novo";
    EXPECT_EQ(DANFCesImpressos() - antes, QSet<QString>{gravada.Chave}) << Dialogos();
    std::lock_guard<std::mutex> g(sefaz.trava);
    EXPECT_EQ(sefaz.quantosEnvios, 1);
    EXPECT_EQ(notas.size(), 1);
    EXPECT_EQ(notas.value(gravada.Chave).digest, gravada.Digest);
    EXPECT_EQ(documentos.value(gravada.Chave), Elemento(gravada.XML, QStringLiteral("NFe")));
    EXPECT_EQ(Tag(Elemento(documentos.value(gravada.Chave), QStringLiteral("dest")), QStringLiteral("CPF")),
              QStringLiteral("11144477735"));
}

// A venda de três itens com a NFC-e, pelo caminho da tela de fechamento (a
// venda e a nota numa transação, o número na dele, o envio e o DANFCe): os
// comandos que ela custa, do fechamento ao DANFCe, e a nota com cada item e
// as quatro linhas de impostos dele, com a base do item. A primeira venda
// lê o que o processo guarda; a conta é a das seguintes.
TEST_F(BalcaoNoPrazo, VendaDeTresItensComANFCeCustaSoOsComandosQuePrecisa)
{
    Config->SetTerminal(1);
    const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
    const int vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        for (int qtd = 1; qtd <= 3; ++qtd)
            banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, "
                                         "VALOR, QTD, DESCONTO, DATA, HORA) VALUES (1, 1, %1, 500, 'CAFE MOIDO', 10, "
                                         "%2, 0, CURRENT_DATE, CURRENT_TIME)")
                              .arg(vendedor)
                              .arg(qtd));
        int venda = 0;
        bool emitida = false;
        const quint64 antes = ComandosExecutados();
        const bool fechou = FechaComNFCe(tipoVenda, Currency(60), venda, emitida);
        const quint64 comandos = ComandosExecutados() - antes;
        ASSERT_TRUE(fechou) << Dialogos();
        EXPECT_TRUE(emitida) << Dialogos();
        const QList<int> daVenda = NFsDaVenda(venda);
        ASSERT_EQ(daVenda.size(), 1);
        EXPECT_EQ(Situacao(daVenda.front()), 2) << Dialogos();
        if (n > 0) { EXPECT_EQ(comandos, 34u); }
        const QString itens = QStringLiteral("SELECT I.ID FROM NF_ITENS I WHERE I.ID_NF = %1").arg(daVenda.front());
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1").arg(daVenda.front())), 3);
        for (const char* tabela : {"NF_ITEM_ICMS", "NF_ITEM_PIS", "NF_ITEM_COFINS", "NF_ITEM_IBSCBS"}) {
            SCOPED_TRACE(tabela);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 T JOIN NF_ITENS I ON I.ID = T.ID_ITEM "
                                                   "WHERE I.ID_NF = %2")
                                        .arg(QString::fromLatin1(tabela))
                                        .arg(daVenda.front())),
                      3);
        }
        for (const char* tabela : {"NF_ITEM_PIS", "NF_ITEM_COFINS", "NF_ITEM_IBSCBS"}) {
            SCOPED_TRACE(tabela);
            EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM %1 T JOIN NF_ITENS I ON I.ID = T.ID_ITEM "
                                                   "WHERE I.ID_NF = %2 AND T.VBC = I.VPROD - I.VDESC AND I.VPROD = "
                                                   "I.QCOM * 10")
                                        .arg(QString::fromLatin1(tabela))
                                        .arg(daVenda.front())),
                      3);
        }
        EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITEM_COMB WHERE ID_ITEM IN (%1)").arg(itens)), 0);
    }
}

// A venda com a NFC-e não fica mais cara com as notas e os pagamentos
// guardados (uma loja guarda dezenas de milhares num ano), nem na estação que
// ficou ligada desde o banco vazio: cada conferência de número vai direto ao
// modelo, à série e ao número, sem passar pelas outras notas do modelo (a do
// número tirado do contador é feita com o contador preso, e as outras
// estações esperam por ela), e os pagamentos da nota saem pelo índice da
// venda. Conta as páginas que o servidor leu em cada venda.
TEST_F(BalcaoNoPrazo, VendaComANFCeNaoFicaMaisCaraComAsNotasGuardadas)
{
    Config->SetTerminal(1);
    const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
    const int vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
    const QString paginasLidas = QStringLiteral(
        "SELECT S.MON$PAGE_FETCHES FROM MON$DATABASE D JOIN MON$IO_STATS S ON S.MON$STAT_ID = D.MON$STAT_ID");
    std::vector<int64_t> paginas;
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        // Antes das duas últimas vendas, 3000 NFC-e da série (números fora do
        // caminho do contador) e 3000 pagamentos, gravados como os de outras
        // estações: esta segue com os comandos que preparou no banco vazio.
        if (n == 2) {
            banco.Executa(QStringLiteral(
                "INSERT INTO NF (MODELO, SERIE, NNF, SITUACAO) WITH RECURSIVE D AS (SELECT 0 AS I FROM RDB$DATABASE "
                "UNION ALL SELECT I + 1 FROM D WHERE I < 14) SELECT 65, '1', 500000 + A.I * 225 + B.I * 15 + C.I, 2 "
                "FROM D A CROSS JOIN D B CROSS JOIN D C WHERE A.I * 225 + B.I * 15 + C.I < 3000"));
            banco.Executa(QStringLiteral(
                "INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, ID_USUARIO, VALOR, DATA, HORA, "
                "ATIVO) WITH RECURSIVE D AS (SELECT 0 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM D WHERE I < 14) "
                "SELECT P.ID_VENDA, P.ID_ABERTURA_CAIXA, P.ID_FORMA_PAGAMENTO, P.ID_USUARIO, 1, P.DATA, P.HORA, TRUE "
                "FROM PAGAMENTOS P CROSS JOIN D A CROSS JOIN D B CROSS JOIN D C "
                "WHERE P.ID = (SELECT MIN(ID) FROM PAGAMENTOS) AND A.I * 225 + B.I * 15 + C.I < 3000"));
        }
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, %1, 500, 'CAFE MOIDO', 10, 1, 0, "
                                     "CURRENT_DATE, CURRENT_TIME)")
                          .arg(vendedor));
        int venda = 0;
        bool emitida = false;
        const int64_t antes = banco.Inteiro(paginasLidas);
        const bool fechou = FechaComNFCe(tipoVenda, Currency(10), venda, emitida);
        paginas.push_back(banco.Inteiro(paginasLidas) - antes);
        ASSERT_TRUE(fechou) << Dialogos();
        EXPECT_TRUE(emitida) << Dialogos();
    }
    // A primeira venda lê o que o processo guarda; as outras custam o mesmo,
    // com ou sem as 3000 notas e os 3000 pagamentos.
    for (size_t k : {size_t(2), size_t(3)})
        EXPECT_LT(paginas[k], paginas[1] + 300) << k << ": " << paginas[k] << " contra " << paginas[1];
}

// O certificado que não assina (a senha errada) no fechamento: a venda e a
// nota fecham, nada da versão fica gravado pela metade, e depois da
// confirmação a transmissão de sempre diz ao operador por que a NFC-e não
// saiu, com a nota de volta a ele para corrigir.
TEST_F(BalcaoNoPrazo, CertificadoQueNaoAssinaNoFechamentoDeixaAVendaEANotaComOAvisoDeSempre)
{
    Config->SetTerminal(1);
    const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
    const int vendedor = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM VENDEDORES")));
    banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                 "QTD, DESCONTO, DATA, HORA) VALUES (1, 1, %1, 500, 'CAFE MOIDO', 10, 1, 0, "
                                 "CURRENT_DATE, CURRENT_TIME)")
                      .arg(vendedor));
    const QString senha = Config->GetNFSenhaCert();
    Config->SetNFSenhaCert(QStringLiteral("errada"));
    dialogos.Limpa();
    dialogos.RespondeDoc(QStringLiteral("111.444.777-35")).RespondeTexto(QStringLiteral("JOAO SOUZA"));
    TNFDoFechamento nf;
    nf.Modelo = 65;
    int venda = 0;
    bool emitida = true;
    const bool fechou = FechaVendaComNF(*NovoVendaController(), 1, tipoVenda,
                                        {{1, 0, Currency(10), Currency(), QString()}}, {}, nf, venda, emitida);
    Config->SetNFSenhaCert(senha);
    EXPECT_TRUE(fechou) << Dialogos();
    EXPECT_FALSE(emitida);
    EXPECT_EQ(dialogos.Pendentes(), 0) << Dialogos();
    EXPECT_EQ(dialogos.DoTipo(TTipoDialogo::InputDoc).size(), 1) << "perguntado de novo";
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID = %1").arg(venda)), 1);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS")), 0);
    const QList<int> daVenda = NFsDaVenda(venda);
    ASSERT_EQ(daVenda.size(), 1) << Dialogos();
    const int id = daVenda.front();
    EXPECT_TRUE(NovoNFEnvioModel()->daNF(id).empty());
    // Rejeitada sem versão enviada: editável, como a que falha ao assinar em
    // qualquer transmissão.
    EXPECT_EQ(Situacao(id), 3);
    EXPECT_EQ(Linha(id)->GetDEST_CNPJCPF().trimmed(), QStringLiteral("11144477735"));
    const QString avisos = (dialogos.Avisos() + dialogos.Erros()).join(QLatin1Char('\n'));
    EXPECT_TRUE(avisos.contains(QStringLiteral("A NF não foi enviada à SEFAZ: falha ao assinar ou validar o XML.")))
        << Dialogos();
    EXPECT_TRUE(avisos.contains(QStringLiteral("senha está errada"))) << Dialogos();
    std::lock_guard<std::mutex> g(sefaz.trava);
    EXPECT_EQ(sefaz.quantosEnvios, 0);
}

// A regra 869 da SEFAZ sobre a NFC-e recebida: cada vPag acima de zero e a
// soma dos vPag menos o vTroco igual ao vNF. "" quando a nota passa.
QString Regra869(const QString& nfe)
{
    const QString pag = Elemento(nfe, QStringLiteral("pag"));
    Currency soma;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<vPag>([^<]*)</vPag>")).globalMatch(pag);
    while (it.hasNext()) {
        const Currency v = Currency::DeTexto(it.next().captured(1)).value_or(Currency());
        if (v <= Currency()) return QStringLiteral("vPag não é maior que zero");
        soma += v;
    }
    const Currency troco = Currency::DeTexto(Tag(pag, QStringLiteral("vTroco"))).value_or(Currency());
    const Currency vNF = Currency::DeTexto(Tag(Elemento(nfe, QStringLiteral("ICMSTot")), QStringLiteral("vNF")))
                             .value_or(Currency());
    if (soma - troco != vNF)
        return QStringLiteral("Rejeição: Valor do troco incorreto (vPag %1, vTroco %2, vNF %3)")
            .arg(soma.ParaTexto(), troco.ParaTexto(), vNF.ParaTexto());
    return QString();
}

// O caminho que a recusa da venda com nota manda seguir, pelas telas:
// cancelar a NFC-e, mudar a venda (tirar um item e estornar a diferença, ou
// acrescentar um item e receber a diferença) e gerar a nota de novo pela
// lista de vendas. A autorizadora confere a regra 869. No fim a nota está
// autorizada com os pagamentos da venda, e o caixa recebeu o valor das vendas.
class VendaMudadaDepoisDaNotaCancelada : public AutorizadoraComMemoria {
protected:
    std::unique_ptr<TPrincipalView> janela;
    bool rejeitaProxima = false;

    void SetUp() override
    {
        AutorizadoraComMemoria::SetUp();
        // A janela cria os objetos de serviço dela (as configurações de novo):
        // ela vem antes das configurações do teste.
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->setEnabled(true);
        janela->Logado = true;
        janela->resize(1366, 768);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
        EmpresaCompleta();
        Config->SetNFSerie55(1);
        Config->SetNFSerie65(1);
        Config->SetDANFCeSaida(2);
        Config->SetTerminal(1);
        Config->SetUsuarioID(1);
        TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
        RegistraPonteNF();
        sefaz.envios = {[this] {
            const QString recusa = Regra869(Elemento(sefaz.pedidoAutorizacao, QStringLiteral("NFe")));
            if (!recusa.isEmpty() || std::exchange(rejeitaProxima, false))
                return Soap(RetEnvi(104, QStringLiteral("Lote processado"),
                                    ProtNFe(sefaz.chave, recusa.isEmpty() ? 778 : 869,
                                            recusa.isEmpty() ? QStringLiteral("Rejeição: Informado NCM inexistente")
                                                             : recusa,
                                            sefaz.digest, QString())));
            return Autoriza();
        }};
        DefineFabricaTela(TTelaId::Vendas, CriaTela<TVendasView>());
        DefineFabricaTela(TTelaId::VendaItens, CriaTela<TVendaItensView>());
        DefineFabricaTela(TTelaId::VendaPagamentos, CriaTela<TVendaPagamentoView>());
        TVendaItensView::BuscaVendedor() = [] { return 1; };
        TVendaItensView::BuscaProduto() = [] {
            std::shared_ptr<IProduto> p;
            NovoProdutoModel()->find(500, p);
            return p;
        };
    }
    void TearDown() override
    {
        TVendaItensView::BuscaVendedor() = nullptr;
        TVendaItensView::BuscaProduto() = nullptr;
        for (TTelaId t : {TTelaId::Vendas, TTelaId::VendaItens, TTelaId::VendaPagamentos}) DefineFabricaTela(t, {});
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        AutorizadoraComMemoria::TearDown();
    }

    template <class T>
    T* Abre(TTelaId tela, int id)
    {
        janela->IDTela = id;
        janela->TrocaTela(tela);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        auto* t = qobject_cast<T*>(janela->FrameAtual.data());
        if (t)
            for (TBotao* b : t->template findChildren<TBotao*>()) b->SetIntervaloClique(0);
        return t;
    }

    // Venda ao consumidor no caixa 1, com os itens (descrição e valor, 1 de
    // cada) e um pagamento em dinheiro (valor e troco).
    int Venda(const QList<std::pair<QString, QString>>& itens, const QString& valor, const QString& troco)
    {
        const int venda = ++proximaVenda;
        const int tipoVenda = int(banco.Inteiro(QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA")));
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("INSERT INTO VENDAS (ID, ID_CLIENTE, ID_USUARIO, ID_TIPO_VENDA, ID_ABERTURA_CAIXA, "
                                       "DATA, HORA, ATIVO, PAGA) VALUES (:ID, 1, 1, :TIPO, 1, :DATA, CURRENT_TIME, TRUE, "
                                       "TRUE)"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(venda);
        db.Query.ParamByName(QStringLiteral("TIPO")).SetInteger(tipoVenda);
        db.Query.ParamByName(QStringLiteral("DATA")).SetDate(AgoraNaUF(Config->GetUF()).date());
        db.Query.ExecSQL();
        db.Conexao.Commit();
        for (const auto& [descr, v] : itens)
            banco.Executa(QStringLiteral("INSERT INTO VENDA_ITENS (ID_VENDA, ID_PRODUTO, ID_VENDEDOR, DESCR, QTD, VALOR, "
                                         "DESCONTO) VALUES (%1, 500, 1, '%2', 1, %3, 0)")
                              .arg(venda)
                              .arg(descr, v));
        banco.Executa(QStringLiteral("INSERT INTO PAGAMENTOS (ID_VENDA, ID_ABERTURA_CAIXA, ID_FORMA_PAGAMENTO, "
                                     "ID_USUARIO, VALOR, TROCO, DESCR, DATA, ATIVO) VALUES (%1, 1, 1, 1, %2, %3, "
                                     "'DINHEIRO', CURRENT_DATE, TRUE)")
                          .arg(venda)
                          .arg(valor, troco));
        return venda;
    }

    // A NFC-e autorizada no fechamento da venda e cancelada na tela de NF.
    int NotaAutorizadaECancelada(int venda)
    {
        dialogos.Limpa();
        dialogos.RespondeDoc(QString());
        EXPECT_TRUE(NovoNFController()->EmiteDaVenda(venda, 65, QString())) << Dialogos();
        const int nf = NFsDaVenda(venda).value(0);
        EXPECT_EQ(Situacao(nf), 2) << Dialogos();
        dialogos.Limpa();
        dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("Cliente mudou o pedido depois da nota"));
        EXPECT_TRUE(NovoNFController()->Cancela(nf)) << Dialogos();
        EXPECT_EQ(Situacao(nf), 4) << Dialogos();
        return nf;
    }

    QList<int> NFsDaVenda(int venda)
    {
        QList<int> ids;
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT ID FROM NF WHERE ID_VENDA = :V ORDER BY ID"));
        db.Query.ParamByName(QStringLiteral("V")).SetInteger(venda);
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next()) ids << db.Query.Fields(0).AsInteger();
        return ids;
    }

    // "Gerar NFC 65" na lista de vendas, com a venda em foco.
    void GerarNFC(int venda)
    {
        auto* lista = Abre<TVendasView>(TTelaId::Vendas, 0);
        ASSERT_TRUE(lista);
        const int linha = VendasTela::LinhaDoID(lista->BufDados, venda);
        ASSERT_GE(linha, 0);
        VendasTela::PosicionaLinha(lista->DBGridDados, linha);
        lista->btnGerarNFCClick();
    }

    // "TPAG|VPAG|VTROCO" da NF, em ordem.
    QStringList PagamentosDaNF(int nf)
    {
        QStringList r;
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("SELECT TPAG, VPAG, VTROCO FROM NF_PAG WHERE ID_NF = :ID ORDER BY ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(nf);
        db.Query.Open();
        for (; !db.Query.Eof(); db.Query.Next())
            r << QStringLiteral("%1|%2|%3").arg(db.Query.Fields(0).AsInteger())
                     .arg(db.Query.Fields(1).AsCurrency().ParaTexto(), db.Query.Fields(2).AsCurrency().ParaTexto());
        return r;
    }
    // O valor (em reais) que a consulta dá, com os centavos.
    Currency Soma(const QString& sql)
    {
        return Currency::DeBruto(
            banco.Inteiro(QStringLiteral("SELECT CAST(COALESCE((%1), 0) * 100 AS BIGINT) FROM RDB$DATABASE").arg(sql)) *
            100);
    }

    // A nota nova da venda autorizada, com a regra 869 conferida no que a
    // autorizadora guardou, os pagamentos esperados e o total da venda; o
    // caixa recebeu das vendas exatamente o valor delas.
    void TerminaAutorizada(int venda, int cancelada, const QStringList& pagamentos, const QString& total)
    {
        const QList<int> nfs = NFsDaVenda(venda);
        ASSERT_EQ(nfs.size(), 1) << Dialogos();
        const int nova = nfs.front();
        EXPECT_NE(nova, cancelada);
        ASSERT_EQ(Situacao(nova), 2) << Dialogos();
        const QString chave = Linha(nova)->GetCHAVE();
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            EXPECT_EQ(Regra869(documentos.value(chave)), QString());
            EXPECT_EQ(Tag(Elemento(documentos.value(chave), QStringLiteral("ICMSTot")), QStringLiteral("vNF")), total);
        }
        EXPECT_EQ(PagamentosDaNF(nova), pagamentos);
        EXPECT_EQ(Soma(QStringLiteral("SELECT SUM(VPAG - VTROCO) FROM NF_PAG WHERE ID_NF = %1").arg(nova)),
                  Soma(QStringLiteral("SELECT SUM(VALOR) FROM PAGAMENTOS WHERE ID_VENDA = %1 AND ATIVO = TRUE").arg(venda)));
        EXPECT_EQ(Soma(QStringLiteral("SELECT SUM(VALOR) FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = 1 AND ATIVO = TRUE")),
                  Soma(QStringLiteral("SELECT SUM(I.TOTAL) FROM VENDA_ITENS I JOIN VENDAS V ON V.ID = I.ID_VENDA "
                                      "WHERE V.ID_ABERTURA_CAIXA = 1 AND V.ATIVO = TRUE")));
    }
};

// 107,00 pagos com 120,00 em dinheiro (13,00 de troco); a nota é cancelada,
// a cerveja de 24,00 sai da venda e a diferença volta ao cliente pelo
// Estornar Diferença. A nota nova tem o dinheiro menos o estorno, com o
// troco como a venda o registrou: 96,00 - 13,00 = 83,00.
TEST_F(VendaMudadaDepoisDaNotaCancelada, TotalMenorComEstornoDaDiferenca)
{
    const int venda = Venda({{QStringLiteral("PIZZA GRANDE"), QStringLiteral("83")},
                             {QStringLiteral("CERVEJA"), QStringLiteral("24")}},
                            QStringLiteral("107"), QStringLiteral("13"));
    const int cancelada = NotaAutorizadaECancelada(venda);

    auto* itens = Abre<TVendaItensView>(TTelaId::VendaItens, venda);
    ASSERT_TRUE(itens);
    VendasTela::PosicionaLinha(itens->DBGridDados, 1);
    dialogos.Limpa();
    dialogos.RespondeValor(Currency(1)).RespondeConfirma(true);
    itens->btnRemoverItemClick();
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << Dialogos();
    EXPECT_EQ(itens->LabelTotalVendas->text(), QStringLiteral("R$ 83,00"));

    auto* pagamentos = Abre<TVendaPagamentoView>(TTelaId::VendaPagamentos, venda);
    ASSERT_TRUE(pagamentos);
    EXPECT_EQ(pagamentos->btnAdicionarPagamento->Caption(), QStringLiteral("Ctrl + Enter - Estornar Diferença"));
    EXPECT_EQ(pagamentos->EditValor->text(), QStringLiteral("24,00"));
    SelecionaComboID(pagamentos->ComboBoxFormaPagamento, 1);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeTexto(QStringLiteral("Cerveja devolvida"));
    pagamentos->btnAdicionarPagamentoClick();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Estorno registrado!")});

    dialogos.Limpa();
    dialogos.RespondeDoc(QString());
    ASSERT_NO_FATAL_FAILURE(GerarNFC(venda));
    EXPECT_EQ(dialogos.Pendentes(), 0) << Dialogos();
    TerminaAutorizada(venda, cancelada, {QStringLiteral("1|96|13")}, QStringLiteral("83.00"));
}

// 83,00 pagos em dinheiro; a nota é cancelada e um item de 10,00 entra na
// venda. A primeira nota nova sai antes do pagamento da diferença e volta
// rejeitada; o cartão de 10,00 é recebido, e a nota transmitida de novo pela
// lista de vendas sai com os pagamentos da venda, não com os da primeira
// tentativa (crédito loja).
TEST_F(VendaMudadaDepoisDaNotaCancelada, TotalMaiorComPagamentoNovo)
{
    const int venda = Venda({{QStringLiteral("PIZZA GRANDE"), QStringLiteral("83")}}, QStringLiteral("83"),
                            QStringLiteral("0"));
    const int cancelada = NotaAutorizadaECancelada(venda);

    auto* itens = Abre<TVendaItensView>(TTelaId::VendaItens, venda);
    ASSERT_TRUE(itens);
    Config->SetUltimoVendedor(1);
    dialogos.Limpa();
    dialogos.RespondeValor(Currency(1));
    itens->btnAddItemClick();
    EXPECT_TRUE(dialogos.Avisos().isEmpty()) << Dialogos();
    EXPECT_EQ(itens->LabelTotalVendas->text(), QStringLiteral("R$ 93,00"));

    rejeitaProxima = true;
    dialogos.Limpa();
    dialogos.RespondeDoc(QString());
    ASSERT_NO_FATAL_FAILURE(GerarNFC(venda));
    const int tentada = NFsDaVenda(venda).value(0);
    ASSERT_EQ(Situacao(tentada), 3) << Dialogos();

    auto* pagamentos = Abre<TVendaPagamentoView>(TTelaId::VendaPagamentos, venda);
    ASSERT_TRUE(pagamentos);
    EXPECT_EQ(pagamentos->EditValor->text(), QStringLiteral("10,00"));
    SelecionaComboID(pagamentos->ComboBoxFormaPagamento, 3);
    dialogos.Limpa();
    dialogos.RespondeConfirma(true);
    pagamentos->btnAdicionarPagamentoClick();
    EXPECT_EQ(dialogos.Mensagens(), QStringList{QStringLiteral("Pagamento registrado!")});

    // Rejeitada: a lista consulta, oferece transmitir de novo, e a nota sai
    // refeita com a venda como ela está agora.
    dialogos.Limpa();
    dialogos.RespondeConfirma(true).RespondeDoc(QString());
    ASSERT_NO_FATAL_FAILURE(GerarNFC(venda));
    EXPECT_EQ(dialogos.Pendentes(), 0) << Dialogos();
    TerminaAutorizada(venda, cancelada, {QStringLiteral("1|83|0"), QStringLiteral("3|10|0")}, QStringLiteral("93.00"));
}


// A NFC-e da venda que a conferência do próprio programa recusou antes do
// envio (a razão social da empresa em branco): a próxima partida diz esse
// motivo, não que o programa foi fechado antes de enviá-la.
TEST_F(VendaMudadaDepoisDaNotaCancelada, RascunhoRecusadoPelaConferenciaDizOMotivoNaPartida)
{
    const int venda = Venda({{QStringLiteral("PIZZA GRANDE"), QStringLiteral("83")}}, QStringLiteral("83"),
                            QStringLiteral("0"));
    const QString razao = Config->GetRazao();
    Config->SetRazao(QString());
    dialogos.Limpa();
    dialogos.RespondeDoc(QString());
    EXPECT_FALSE(NovoNFController()->EmiteDaVenda(venda, 65, QString()));
    const int nf = NFsDaVenda(venda).value(0);
    ASSERT_EQ(Situacao(nf), 0) << Dialogos();
    Config->SetRazao(razao);

    dialogos.Limpa();
    dialogos.RespondeConfirma(false);
    RetomaVendasInterrompidasNFCe(1);
    const QString pergunta = dialogos.DoTipo(TTipoDialogo::Confirma).value(0).Texto;
    EXPECT_TRUE(pergunta.contains(QStringLiteral("ficou em RASCUNHO: ela NÃO foi enviada"))) << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains(QStringLiteral("RAZÃO SOCIAL DA EMPRESA NÃO PREENCHIDA"), Qt::CaseInsensitive))
        << pergunta.toStdString();
    EXPECT_FALSE(pergunta.contains(QStringLiteral("fechado antes"))) << pergunta.toStdString();
}

} // namespace

}  // namespace autorizadora_com_memoria_test
