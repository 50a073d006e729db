// O documento enviado é gravado antes de sair e nunca refeito enquanto a SEFAZ
// pode tê-lo: resposta perdida, consulta sem resposta ou enganada, contingência
// ligada no meio, estação que caiu entre o envio e a gravação, duplicidade (204)
// e número ocupado por uma versão anterior da própria NF (539), conexão
// recusada, o código numérico da chave, e os eventos com a resposta perdida.
// A autorizadora falsa guarda o que recebe como a de verdade (chave, número e
// digest) e responde à consulta pelo que guarda; cada caso termina conferindo
// o banco contra ela.
#include "tests/bridge/PonteApoio.h"
#include "data/QuorEstacao.h"
#include "tests/bridge/SefazFalsa.h"

#include "bridge/QuorDoxNF.h"
#include "data/QuorSemDialogos.h"
#include "fiscal/engine/DoxExcecao.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/controller.nf_contingencia.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "issuing/nfe/model.nf_ref.h"

#include "fiscal/printouts/DFeReportFortes.h"
#include "platform/PastaPrograma.h"
#include "platform/RelatorioBandas.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <functional>
#include <mutex>

namespace envio_guardado_test {

using namespace SefazFalsa;

namespace {

// O que acontece com cada envio e com cada consulta, em ordem (o último se repete).
enum class TEnvio { Responde, GuardaEPerde, PerdeSemGuardar };
enum class TConsulta { Responde, Perde, NegaQueTem };

QString Tag(const QString& texto, const QString& nome)
{
    return QRegularExpression(QStringLiteral("<%1>([^<]*)</%1>").arg(nome)).match(texto).captured(1);
}

QString DigestDoXML(const QString& xml)
{
    return Tag(xml, QStringLiteral("DigestValue")).trimmed();
}

// O elemento NFe de um texto (pedido SOAP ou documento guardado), como está.
QString SoONFe(const QString& texto)
{
    return QRegularExpression(QStringLiteral("<NFe [^>]*>.*</NFe>"), QRegularExpression::DotMatchesEverythingOption)
        .match(texto)
        .captured(0);
}

// Série e número de uma chave (posições 23 a 34).
QString NumeroDaChave(const QString& chave)
{
    return chave.mid(22, 12);
}

class EnvioGuardado : public TestePonteComSefaz {
protected:
    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        sefaz.envios = {[this] { return Recebe(); }};
        sefaz.consultaPorChave = [this](const QString& c) { return Consulta(c); };
    }

    // --- a autorizadora (chamada com sefaz.trava presa)
    TRespostaHttps Recebe()
    {
        const TEnvio falta = envios.empty() ? TEnvio::Responde : envios[std::min(nEnvio++, envios.size() - 1)];
        const QString chave = sefaz.chave;
        const QString digest = sefaz.digest;
        if (falta == TEnvio::PerdeSemGuardar) return TAutorizadora::Perdida()();
        QString motivo;
        int cStat = 100;
        if (guardadas.contains(chave)) {
            cStat = 204;
            motivo = QStringLiteral("Rejeição: Duplicidade de NF-e [nRec:351000000000001]");
        } else {
            for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it) {
                if (NumeroDaChave(it.key()) == NumeroDaChave(chave)) {
                    cStat = 539;
                    motivo = QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe:%1]"
                                            "[nRec:351000000000001]")
                                 .arg(it.key());
                }
            }
        }
        if (cStat == 100 && EmissaoAtrasada(sefaz.pedidoAutorizacao)) {
            cStat = 704;
            motivo = QStringLiteral("Rejeição: NFC-e com Data-Hora de emissão atrasada");
        }
        if (cStat == 100) {
            guardadas[chave] = digest;
            motivo = QStringLiteral("Autorizado o uso da NF-e");
        }
        if (falta == TEnvio::GuardaEPerde) return TAutorizadora::Perdida()();
        return Soap(RetEnvi(104, QStringLiteral("Lote processado"),
                            ProtNFe(chave, cStat, motivo, digest, QStringLiteral("135260000000001"))));
    }
    // A regra da SEFAZ para a NFC-e de emissão normal: a hora de emissão com
    // mais de 5 minutos é recusada (704). O relógio dela pula saltoDoRelogio
    // segundos no instante saltoEm (a volta do programa depois de uma parada):
    // o documento assinado antes do salto chega velho por esse tanto.
    bool EmissaoAtrasada(const QString& pedido) const
    {
        const QString tpEmis = Tag(pedido, QStringLiteral("tpEmis"));
        if (!saltoEm.isValid() || Tag(pedido, QStringLiteral("mod")) != QStringLiteral("65") ||
            (tpEmis != QStringLiteral("1") && !(contingenciaAtrasada && tpEmis == QStringLiteral("9"))))
            return false;
        const QDateTime emissao = QDateTime::fromString(Tag(pedido, QStringLiteral("dhEmi")), Qt::ISODate);
        if (!emissao.isValid()) return false;
        const qint64 idade = emissao.secsTo(QDateTime::currentDateTimeUtc()) + (emissao < saltoEm ? saltoDoRelogio : 0);
        return idade > 5 * 60;
    }
    TRespostaHttps Consulta(const QString& chave)
    {
        ++consultadas;
        chavesConsultadas << chave;
        const TConsulta falta = consultas.empty() ? TConsulta::Responde : consultas[std::min(nConsulta++, consultas.size() - 1)];
        if (falta == TConsulta::Perde) return TAutorizadora::Perdida()();
        if (falta == TConsulta::NegaQueTem || !guardadas.contains(chave)) return Soap(RetConsSit(chave, 217, QString()));
        return Soap(RetConsSit(chave, 100, guardadas.value(chave)));
    }

    void Roteiro(std::vector<TEnvio> e, std::vector<TConsulta> c)
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        envios = std::move(e);
        consultas = std::move(c);
        nEnvio = nConsulta = 0;
    }
    int Envios()
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        return sefaz.quantosEnvios;
    }
    // O NFe de cada pedido de autorização, como chegou.
    QStringList DocumentosRecebidos()
    {
        QStringList l;
        for (const TRequisicaoHttps& r : sefaz.servidor.Requisicoes())
            if (r.Rota.startsWith(RotaAutorizacao))
                l << SoONFe(QString::fromUtf8(r.Corpo));
        return l;
    }
    std::shared_ptr<INF> Linha(int id)
    {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        return nf;
    }

    // Tudo o que a autorizadora guarda é uma NF autorizada no banco com a
    // mesma chave, o mesmo digest e o nfeProc; nenhum número com duas chaves.
    void ConfereComAAutorizadora()
    {
        QMap<QString, QString> g;
        {
            std::lock_guard<std::mutex> t(sefaz.trava);
            g = guardadas;
        }
        QMap<QString, QString> numeros;
        for (auto it = g.cbegin(); it != g.cend(); ++it) {
            EXPECT_FALSE(numeros.contains(NumeroDaChave(it.key()))) << "número autorizado duas vezes";
            numeros[NumeroDaChave(it.key())] = it.key();
            const int id = NovoNFModel()->idPorChave(it.key());
            ASSERT_GT(id, 0) << "a SEFAZ tem a chave " << it.key().toStdString() << " e o banco não";
            const auto nf = Linha(id);
            EXPECT_EQ(nf->GetSITUACAO(), 2);
            EXPECT_TRUE(nf->GetXML().contains(QStringLiteral("<nfeProc"))) << nf->GetXML().left(120).toStdString();
            EXPECT_TRUE(nf->GetXML().contains(QStringLiteral("<protNFe")));
            EXPECT_EQ(DigestDoXML(nf->GetXML()), it.value());
            TEnvioNF e;
            EXPECT_TRUE(NovoNFEnvioModel()->porChave(id, it.key(), it.value(), e));
            EXPECT_EQ(e.Resultado, reAutorizado);
        }
    }

    QDateTime saltoEm;
    qint64 saltoDoRelogio = 0;
    // A autorizadora recusa pela hora atrasada também a nota da contingência
    // (a regra não vale para ela; a resposta, ainda assim, pode vir).
    bool contingenciaAtrasada = false;
    std::vector<TEnvio> envios;
    std::vector<TConsulta> consultas;
    size_t nEnvio = 0, nConsulta = 0;
    int consultadas = 0;
    QStringList chavesConsultadas;
    QMap<QString, QString> guardadas; // chave -> digest
};

// O texto gravado antes do envio é o texto que a SEFAZ recebeu, e a NF
// guarda a chave, o cNF e a forma de emissão dele.
TEST_F(EnvioGuardado, OQueSaiEstaGravadoComAChaveEOCodigoNumerico)
{
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    const auto versoes = NovoNFEnvioModel()->daNF(id);
    ASSERT_EQ(versoes.size(), 1u);
    const TEnvioNF& v = versoes.front();
    EXPECT_EQ(DocumentosRecebidos(), QStringList{SoONFe(v.XML)});
    EXPECT_EQ(v.Digest, DigestDoXML(v.XML));
    EXPECT_EQ(v.Resultado, reAutorizado);
    const auto nf = Linha(id);
    EXPECT_EQ(nf->GetCHAVE(), v.Chave);
    EXPECT_EQ(nf->GetTPEMIS(), 1);
    // cNF: oito dígitos da chave, o guardado na NF, sorteado (nem o número
    // nem o antigo 3 x número).
    const int cnf = v.Chave.mid(35, 8).toInt();
    EXPECT_EQ(NovoNFEnvioModel()->codigoNumerico(id), cnf);
    EXPECT_NE(cnf, nf->GetNNF());
    EXPECT_NE(cnf, 3 * nf->GetNNF());
    ConfereComAAutorizadora();
}

TEST_F(EnvioGuardado, CodigoNumericoSorteadoEValido)
{
    QSet<int> vistos;
    for (int i = 0; i < 200; ++i) {
        const int c = CodigoNumericoSorteado(12345678);
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 99999999);
        EXPECT_NE(c, 12345678);
        vistos.insert(c);
    }
    EXPECT_GT(vistos.size(), 190); // uma fonte que se repete não serve de segredo da chave
}

// Recusada pela SEFAZ: a versão nova da mesma NF tem o mesmo cNF (a mesma
// chave no mesmo mês e forma), e a recusada fica guardada.
TEST_F(EnvioGuardado, VersaoNovaDepoisDaRecusaMantemOCodigoNumerico)
{
    sefaz.envios = {sefaz.Protocolo(225, QStringLiteral("Rejeição: Falha no Schema XML")), [this] { return Recebe(); }};
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_EQ(Linha(id)->GetSITUACAO(), 3);
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    const auto versoes = NovoNFEnvioModel()->daNF(id);
    ASSERT_EQ(versoes.size(), 2u);
    EXPECT_EQ(versoes[0].Resultado, reRecusado);
    EXPECT_EQ(versoes[0].CStat, 225);
    EXPECT_EQ(versoes[0].CNF, versoes[1].CNF);
    EXPECT_EQ(versoes[1].Resultado, reAutorizado);
    ConfereComAAutorizadora();
}

// Os caminhos de uma resposta perdida até o desfecho. Em cada um, a SEFAZ
// guarda a nota do primeiro envio e a resposta dele se perde.
TEST_F(EnvioGuardado, RespostaPerdidaAteODesfecho)
{
    struct TCaso {
        const char* nome;
        std::vector<TEnvio> envios;
        std::vector<TConsulta> consultas;   // na primeira transmissão
        std::vector<TConsulta> depois;      // da segunda ação em diante
        bool contingencia;                  // ligada entre as duas ações
        bool caiu;                          // a estação caiu entre o envio e a gravação
        int enviosNoFim;
        int cStatDaLinha;                   // depois da primeira transmissão
    };
    const TCaso casos[] = {
        // Transmitir de novo consulta a chave guardada e adota a autorização.
        {"perdida e Transmitir", {TEnvio::GuardaEPerde}, {TConsulta::Perde}, {TConsulta::Responde}, false, false, 1, 0},
        // Com a contingência ligada no meio, nada de documento novo com outra chave.
        {"perdida, contingência e Transmitir", {TEnvio::GuardaEPerde}, {TConsulta::Perde}, {TConsulta::Responde}, true,
         false, 1, 0},
        // A consulta nega ter a nota (217): o mesmo texto vai de novo, a SEFAZ
        // responde 204 e a consulta seguinte confirma.
        {"204 depois de consulta inconclusiva", {TEnvio::GuardaEPerde, TEnvio::Responde}, {TConsulta::Perde},
         {TConsulta::NegaQueTem, TConsulta::Responde}, false, false, 2, 0},
        // A estação caiu depois de enviar: a linha ficou "transmitindo", sem
        // XML; Consultar (com a contingência ligada) pergunta pela chave enviada.
        {"caiu entre envio e gravação, contingência e Consultar", {TEnvio::GuardaEPerde}, {TConsulta::Perde},
         {TConsulta::Responde}, true, true, 1, 0},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro(c.envios, c.consultas);
        const int enviosAntes = Envios();
        const int id = NFCe();
        TRetornoNF r;
        EXPECT_FALSE(dox->TransmiteNF(id, r));
        EXPECT_TRUE(r.TalvezAutorizada);
        EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("consulte a NF antes de transmitir outra vez"))) << r.xMotivo.toStdString();
        const auto primeira = Linha(id);
        EXPECT_EQ(primeira->GetSITUACAO(), 3);
        EXPECT_EQ(primeira->GetCSTAT(), c.cStatDaLinha);
        TEnvioNF pendente;
        ASSERT_TRUE(NovoNFEnvioModel()->pendente(id, pendente));
        const QString chave = pendente.Chave;
        // Enquanto a SEFAZ pode ter a nota, ela não muda nem some.
        EXPECT_FALSE(NFEmEdicao(id));
        EXPECT_FALSE(NovoNFModel()->exclui(id));
        QString msg;
        EXPECT_FALSE(dox->InutilizaNF(id, QStringLiteral("Numero pulado por erro no sistema"), msg));
        EXPECT_TRUE(msg.contains(QStringLiteral("Use Consultar na NF primeiro"))) << msg.toStdString();

        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            consultas = c.depois;
            nConsulta = 0;
            chavesConsultadas.clear();
        }
        Config->SetNFContingencia(c.contingencia);
        if (c.caiu) {
            banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1, XML = NULL, CSTAT = NULL, XMOTIVO = NULL "
                                         "WHERE ID = %1").arg(id));
            IniciaDox();
            EXPECT_TRUE(NovoNFController()->Consulta(id)) << dialogos.Mensagens().join(QStringLiteral("|")).toStdString();
            Dox.reset();
            DefinePonteNF(nullptr);
        } else {
            ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
            EXPECT_FALSE(r.xMotivo.contains(QStringLiteral("Duplicidade"))) << r.xMotivo.toStdString();
        }
        Config->SetNFContingencia(false);
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            for (const QString& k : chavesConsultadas) EXPECT_EQ(k, chave);
        }
        EXPECT_EQ(Envios() - enviosAntes, c.enviosNoFim);
        const auto fim = Linha(id);
        EXPECT_EQ(fim->GetSITUACAO(), 2);
        EXPECT_EQ(fim->GetCHAVE(), chave);
        EXPECT_FALSE(NovoNFEnvioModel()->pendente(id, pendente));
        ConfereComAAutorizadora();
        // O que saiu de novo é o mesmo texto, byte a byte.
        const QStringList docs = DocumentosRecebidos();
        for (int i = int(docs.size()) - (Envios() - enviosAntes); i < docs.size(); ++i)
            EXPECT_EQ(docs[i], SoONFe(pendente.XML)) << i;
    }
}

// Resposta perdida e a consulta enganada (diz não ter a nota que tem) duas
// vezes: a versão fica como recusada. Com a contingência ligada, a versão
// nova (outra chave) recebe 539 apontando a primeira: ela é consultada e
// adotada, e a NF não vira uma segunda nota da mesma venda.
TEST_F(EnvioGuardado, Rejeicao539QueApontaAVersaoAnteriorDaPropriaNF)
{
    Roteiro({TEnvio::GuardaEPerde, TEnvio::PerdeSemGuardar, TEnvio::Responde},
            {TConsulta::NegaQueTem, TConsulta::NegaQueTem, TConsulta::Responde});
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_FALSE(r.TalvezAutorizada) << r.xMotivo.toStdString();
    const QString primeira = Linha(id)->GetCHAVE();
    TEnvioNF pendente;
    EXPECT_FALSE(NovoNFEnvioModel()->pendente(id, pendente));

    Config->SetNFContingencia(true);
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    Config->SetNFContingencia(false);
    EXPECT_EQ(Envios(), 3);
    const auto nf = Linha(id);
    EXPECT_EQ(nf->GetSITUACAO(), 2);
    EXPECT_EQ(nf->GetCHAVE(), primeira);
    const auto versoes = NovoNFEnvioModel()->daNF(id);
    ASSERT_EQ(versoes.size(), 2u);
    EXPECT_NE(versoes[1].Chave, primeira);
    EXPECT_EQ(versoes[1].TpEmis, 9);
    EXPECT_EQ(versoes[1].Resultado, reRecusado);
    EXPECT_EQ(versoes[1].CStat, 539);
    ConfereComAAutorizadora();
}

// 204 sem consulta que confirme: nada de "rejeitada"; a NF espera a consulta.
TEST_F(EnvioGuardado, Duplicidade204SemConfirmacaoPedeConsulta)
{
    Roteiro({TEnvio::GuardaEPerde, TEnvio::Responde}, {TConsulta::Perde});
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    Roteiro({TEnvio::Responde}, {TConsulta::NegaQueTem, TConsulta::Perde});
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    EXPECT_TRUE(r.TalvezAutorizada);
    EXPECT_EQ(r.cStat, 0);
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("204"))) << r.xMotivo.toStdString();
    EXPECT_TRUE(r.xMotivo.contains(QStringLiteral("consulte a NF"))) << r.xMotivo.toStdString();
    TEnvioNF pendente;
    EXPECT_TRUE(NovoNFEnvioModel()->pendente(id, pendente));
    EXPECT_EQ(Linha(id)->GetCSTAT(), 0);

    Roteiro({TEnvio::Responde}, {TConsulta::Responde});
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), 2);
    ConfereComAAutorizadora();
}

// Falha antes de o pedido sair (o aperto de mão TLS recusado, como quando o
// certificado não é aceito, ou a conexão recusada): nada saiu, a mensagem diz
// isso e a causa verdadeira, sem supor outra (não "pode ter sido autorizada",
// nem "conexão recusada" quando foi o TLS); a NF volta a ser editável e a
// próxima transmissão sai.
TEST_F(EnvioGuardado, ConexaoRecusadaDizQueNaoFoiEnviada)
{
    bool recusa = true;
    int codigo = 0;
    DefinePreparoComponente([this, &recusa, &codigo](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(enderecoSefaz));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        if (recusa)
            c.OnTransmit = [&codigo](const QString&, const QString&, const QString&, const QString&, QString&, int&,
                                     int&) {
                throw EDoxDFeExceptionNaoEnviado(QStringLiteral("Falha antes do pedido (127.0.0.1)"), codigo);
            };
    });
    const int id = NFCe();
    TRetornoNF r;
    struct TCaso {
        int codigo;
        QString causa;
        QString naoDiz;
    } casos[] = {
        {35, QStringLiteral("a conexão segura com a SEFAZ não pôde ser aberta"), QStringLiteral("recusada")},
        {10061, QStringLiteral("o servidor da SEFAZ recusou a conexão"), QStringLiteral("segura")},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.codigo);
        codigo = c.codigo;
        EXPECT_FALSE(dox->TransmiteNF(id, r));
        EXPECT_TRUE(r.xMotivo.startsWith(QStringLiteral("A NF NÃO foi enviada à SEFAZ: nada saiu desta máquina. ")))
            << r.xMotivo.toStdString();
        EXPECT_TRUE(r.xMotivo.contains(c.causa)) << r.xMotivo.toStdString();
        EXPECT_FALSE(r.xMotivo.contains(c.naoDiz)) << r.xMotivo.toStdString();
        EXPECT_FALSE(r.xMotivo.contains(QStringLiteral("no tempo"))) << r.xMotivo.toStdString();
        EXPECT_FALSE(r.xMotivo.contains(QStringLiteral("pode ter sido autorizada")));
        EXPECT_FALSE(r.TalvezAutorizada);
        EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), 0);
        TEnvioNF v;
        ASSERT_TRUE(NovoNFEnvioModel()->ultimo(id, v));
        EXPECT_EQ(v.Resultado, reNaoEnviado);
        EXPECT_EQ(Linha(id)->GetSITUACAO(), 3);
        EXPECT_TRUE(NFEmEdicao(id));
    }

    recusa = false;
    ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), 1);
    ConfereComAAutorizadora();
}

// Inutilizar uma NF enviada sem resposta: a consulta vem antes. A SEFAZ com
// a nota: ela é gravada como autorizada e o número não é inutilizado; sem a
// nota (217): a inutilização segue.
TEST_F(EnvioGuardado, InutilizacaoDeNFSemDesfechoConsultaAntes)
{
    const QString just = QStringLiteral("Numero pulado por erro no sistema");
    Roteiro({TEnvio::GuardaEPerde}, {TConsulta::Perde});
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    Roteiro({TEnvio::Responde}, {TConsulta::Responde});
    QString msg;
    EXPECT_FALSE(dox->InutilizaNF(id, just, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("o número está usado"))) << msg.toStdString();
    EXPECT_EQ(Linha(id)->GetSITUACAO(), 2);
    ConfereComAAutorizadora();

    Roteiro({TEnvio::PerdeSemGuardar}, {TConsulta::Perde});
    const int outra = NFCe();
    EXPECT_FALSE(dox->TransmiteNF(outra, r));
    Roteiro({TEnvio::Responde}, {TConsulta::Responde});
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        EXPECT_TRUE(sefaz.pedidosInutilizacao.isEmpty());
        sefaz.inutilizacao = [](const QString& p) {
            return Soap(QStringLiteral("<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                       "<infInut><tpAmb>2</tpAmb><verAplic>SP_NFE</verAplic><cStat>102</cStat><xMotivo>"
                                       "Inutilização de número homologado</xMotivo><cUF>35</cUF><ano>%1</ano><CNPJ>%2"
                                       "</CNPJ><mod>%3</mod><serie>%4</serie><nNFIni>%5</nNFIni><nNFFin>%6</nNFFin>"
                                       "<dhRecbto>2026-12-13T10:00:00-03:00</dhRecbto><nProt>135260000000321</nProt>"
                                       "</infInut></retInutNFe>")
                            .arg(Tag(p, QStringLiteral("ano")), Tag(p, QStringLiteral("CNPJ")),
                                 Tag(p, QStringLiteral("mod")), Tag(p, QStringLiteral("serie")),
                                 Tag(p, QStringLiteral("nNFIni")), Tag(p, QStringLiteral("nNFFin"))));
        };
    }
    EXPECT_TRUE(dox->InutilizaNF(outra, just, msg)) << msg.toStdString();
    EXPECT_EQ(Linha(outra)->GetSITUACAO(), 6);
    TEnvioNF v;
    ASSERT_TRUE(NovoNFEnvioModel()->ultimo(outra, v));
    EXPECT_EQ(v.Resultado, reRecusado);
    EXPECT_EQ(v.CStat, 217);
}

// --------------------------------------------------------------------------- eventos

// procEventoNFe (sequência 1) como a SEFAZ devolve na consulta.
QString ProcEvento(const QString& chave, const QString& tpEvento, const QString& detalhe)
{
    return QStringLiteral("<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID") + tpEvento +
           chave + QStringLiteral("01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>") + chave +
           QStringLiteral("</chNFe><dhEvento>2026-12-13T10:00:00-03:00</dhEvento><tpEvento>") + tpEvento +
           QStringLiteral("</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">") +
           detalhe +
           QStringLiteral("</detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
                          "<verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e "
                          "vinculado a NF-e</xMotivo><chNFe>") +
           chave + QStringLiteral("</chNFe><tpEvento>") + tpEvento +
           QStringLiteral("</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-13T10:00:05-03:00</dhRegEvento>"
                          "<nProt>135260000004444</nProt></infEvento></retEvento></procEventoNFe>");
}

QString ProcCancelamento(const QString& chave)
{
    return ProcEvento(chave, QStringLiteral("110111"),
                      QStringLiteral("<descEvento>Cancelamento</descEvento><nProt>135260000000001</nProt><xJust>"
                                     "Cancelada por erro nos dados do cliente</xJust>"));
}

// Cancelamento com a resposta perdida ou com 573 (já registrado): a consulta
// dos eventos da chave decide; "nada foi alterado" não é dito quando a SEFAZ
// pode ter registrado.
TEST_F(EnvioGuardado, CancelamentoSemRespostaOu573ResolvidoPelaConsulta)
{
    struct TCaso {
        const char* nome;
        bool perde;          // senão 573
        bool consultaTem;    // a consulta traz o cancelamento
        bool consultaPerde;  // a consulta fica sem resposta
        bool registrado;
        const char* trecho;
    };
    const TCaso casos[] = {
        {"perdida, consulta confirma", true, true, false, true, "A consulta da nota confirmou"},
        {"573, consulta confirma", false, true, false, true, "A consulta da nota confirmou"},
        {"perdida, consulta sem resposta", true, false, true, false, "PODE ter sido registrado"},
        {"perdida, consulta sem o evento", true, false, false, false, "não foi registrado na SEFAZ"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro({TEnvio::Responde}, {TConsulta::Responde});
        const int id = NFCe();
        TRetornoNF r;
        ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
        const QString chave = Linha(id)->GetCHAVE();
        QString digest;
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            digest = guardadas.value(chave);
            sefaz.evento = [&c](const QString& p) {
                if (c.perde) return TAutorizadora::Perdida()();
                return Soap(QStringLiteral("<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                           "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
                                           "<cStat>128</cStat><xMotivo>Lote de evento processado</xMotivo><retEvento "
                                           "versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>"
                                           "35</cOrgao><cStat>573</cStat><xMotivo>Rejeição: Duplicidade de evento"
                                           "</xMotivo><chNFe>") +
                            Tag(p, QStringLiteral("chNFe")) +
                            QStringLiteral("</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                                           "<dhRegEvento>2026-12-13T10:00:05-03:00</dhRegEvento></infEvento>"
                                           "</retEvento></retEnvEvento>"));
            };
            sefaz.consultaPorChave = [&c, digest](const QString& k) {
                if (c.consultaPerde) return TAutorizadora::Perdida()();
                const QString proc = c.consultaTem ? ProcCancelamento(k) : QString();
                return Soap(QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                           "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat>"
                                           "<xMotivo>x</xMotivo><cUF>35</cUF><dhRecbto>2026-12-13T09:40:00-03:00"
                                           "</dhRecbto><chNFe>")
                                .arg(c.consultaTem ? 101 : 100) +
                            k + QStringLiteral("</chNFe>") +
                            ProtNFe(k, 100, QStringLiteral("Autorizado o uso da NF-e"), digest,
                                    QStringLiteral("135260000000001")) +
                            proc + QStringLiteral("</retConsSitNFe>"));
            };
        }
        QString msg;
        EXPECT_EQ(dox->CancelaNF(id, QStringLiteral("Cancelada por erro nos dados do cliente"), msg), c.registrado)
            << msg.toStdString();
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.trecho))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(QStringLiteral("nada foi alterado"))) << msg.toStdString();
        EXPECT_EQ(NovoNFEventoModel()->existe(id, 1, 1), c.registrado);
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            sefaz.evento = nullptr;
            sefaz.consultaPorChave = [this](const QString& k) { return Consulta(k); };
        }
    }
}

// Carta de correção com a resposta perdida: a consulta dos eventos decide.
TEST_F(EnvioGuardado, CartaDeCorrecaoSemRespostaResolvidaPelaConsulta)
{
    for (const bool consultaResponde : {true, false}) {
        SCOPED_TRACE(consultaResponde ? "consulta traz a carta" : "consulta sem resposta");
        QString chave, msg;
        ASSERT_TRUE(dox->GeraChaveNF(55, 1, consultaResponde ? 700 : 701, QDate::currentDate(), chave, msg));
        const int id = InsereNF(55, QStringLiteral("1"), consultaResponde ? 700 : 701, 2,
                                QStringLiteral("CHAVE, NPROT, TPAMB"),
                                QStringLiteral("'%1', '135260000000001', 2").arg(chave));
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            sefaz.evento = [](const QString&) { return TAutorizadora::Perdida()(); };
            sefaz.consultaPorChave = [consultaResponde](const QString& k) {
                if (!consultaResponde) return TAutorizadora::Perdida()();
                return Soap(QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                           "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat>"
                                           "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF><dhRecbto>"
                                           "2026-12-13T09:40:00-03:00</dhRecbto><chNFe>") +
                            k + QStringLiteral("</chNFe>") +
                            ProcEvento(k, QStringLiteral("110110"),
                                       QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>Correcao do "
                                                      "endereco de entrega</xCorrecao><xCondUso>A Carta de Correcao e "
                                                      "disciplinada</xCondUso>")) +
                            QStringLiteral("</retConsSitNFe>"));
            };
        }
        EXPECT_EQ(dox->CartaCorrecaoNF(id, QStringLiteral("Correcao do endereco de entrega"), msg), consultaResponde)
            << msg.toStdString();
        EXPECT_TRUE(msg.startsWith(QStringLiteral("A SEFAZ não respondeu à carta de correção."))) << msg.toStdString();
        EXPECT_FALSE(msg.contains(QStringLiteral("nada foi registrado"))) << msg.toStdString();
        EXPECT_EQ(NovoNFEventoModel()->existe(id, 2, 1), consultaResponde);
        if (!consultaResponde) {
            EXPECT_TRUE(msg.contains(QStringLiteral("PODE ter sido registrado"))) << msg.toStdString();
        }
    }
}

// Contingência offline no caixa: com a contingência ligada (nada vai à SEFAZ
// na venda), ou com a conexão recusada e o caixa aceitando a contingência. A
// NFC-e é assinada uma vez (tpEmis 9, dhCont, xJust), o DANFCe offline sai
// dela, e a nota fica travada como um documento enviado. O envio em segundo
// plano manda depois o MESMO texto: com a SEFAZ ainda fora, a nota segue na
// fila; com ela de volta, fica autorizada com o nfeProc daquele texto.
TEST_F(EnvioGuardado, ContingenciaOfflineAssinadaUmaVezETransmitidaDepois)
{
    bool recusa = false;
    DefinePreparoComponente([this, &recusa](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(enderecoSefaz));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        if (recusa)
            c.OnTransmit = [](const QString&, const QString&, const QString&, const QString&, QString&, int&, int&) {
                throw EDoxDFeExceptionNaoEnviado(QStringLiteral("Conexão recusada por 127.0.0.1"));
            };
    });
    int visualizados = 0;
    TDFeReportFortes::VisualizadorImpressao = [&visualizados](const TRelatorioPreparado&) { ++visualizados; };
    Config->SetDANFCeSaida(2); // PDF na pasta dos DANFCe
    RegistraPonteNF();

    struct TCaso {
        const char* nome;
        bool ligada;  // a contingência ligada na configuração
        bool recusa;  // a SEFAZ fora do alcance na venda
        size_t versoes;
    };
    const TCaso casos[] = {
        {"contingência ligada", true, false, 1},
        {"conexão recusada e o caixa aceita a contingência", false, true, 2},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int enviosAntes = Envios();
        const int requisicoesAntes = sefaz.servidor.QuantidadeRequisicoes();
        const int id = NFCe();
        recusa = c.recusa;
        Config->SetNFContingencia(c.ligada);
        dialogos.Limpa();
        dialogos.RespondeDoc(QString());
        if (c.recusa) dialogos.RespondeConfirma(true);
        visualizados = 0;
        EXPECT_TRUE(NovoNFController()->Transmite(id)) << dialogos.Mensagens().join('|').toStdString();
        Config->SetNFContingencia(false);
        EXPECT_EQ(dialogos.Pendentes(), 0);
        EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), requisicoesAntes);

        const auto versoes = NovoNFEnvioModel()->daNF(id);
        ASSERT_EQ(versoes.size(), c.versoes);
        const TEnvioNF v = versoes.back();
        EXPECT_EQ(v.Resultado, reContingencia);
        EXPECT_EQ(v.TpEmis, 9);
        EXPECT_EQ(v.Chave.mid(34, 1), QStringLiteral("9"));
        EXPECT_TRUE(v.XML.contains(QStringLiteral("<tpEmis>9</tpEmis>")));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("<dhCont>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d-03:00</dhCont>"))
                        .match(v.XML)
                        .hasMatch())
            << v.XML.left(900).toStdString();
        EXPECT_EQ(Tag(v.XML, QStringLiteral("dhCont")), Tag(v.XML, QStringLiteral("dhEmi")));
        EXPECT_EQ(Tag(v.XML, QStringLiteral("xJust")), QStringLiteral("Sem comunicacao com a SEFAZ no momento da venda"));
        auto nf = Linha(id);
        EXPECT_EQ(nf->GetTPEMIS(), 9);
        EXPECT_EQ(nf->GetSITUACAO(), 3);
        EXPECT_EQ(nf->GetCHAVE(), v.Chave);
        EXPECT_EQ(SoONFe(nf->GetXML()), SoONFe(v.XML));

        // O DANFCe offline saiu do texto assinado, na venda.
        const QString pdf = QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/") + v.Chave +
                                                           QStringLiteral("-nfe.pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << dialogos.Mensagens().join('|').toStdString();
        EXPECT_EQ(visualizados, 1);
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(texto.waitForFinished(30000)); // o pdftotext de um DANFCe: bem menos que isso
        const QString lido = QString::fromUtf8(texto.readAllStandardOutput());
        EXPECT_TRUE(lido.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA"))) << lido.toStdString();

        // Travada como um documento enviado: nada a refaz, apaga ou inutiliza.
        dialogos.Limpa();
        EXPECT_FALSE(NFEmEdicao(id));
        EXPECT_TRUE(dialogos.Mensagens().join('|').contains(QStringLiteral("CONTINGÊNCIA")));
        EXPECT_FALSE(NovoNFModel()->exclui(id));
        EXPECT_FALSE(NovoNFModel()->gravaDestinatario(id, QStringLiteral("11144477735"), QStringLiteral("OUTRO")));
        QString msg;
        EXPECT_FALSE(dox->InutilizaNF(id, QStringLiteral("Numero pulado por erro no sistema"), msg));
        EXPECT_TRUE(msg.contains(QStringLiteral("CONTINGÊNCIA"))) << msg.toStdString();
        TRetornoNF r;
        EXPECT_FALSE(dox->EmiteContingenciaNF(id, r));
        EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), c.versoes);
        // Consultar antes da transmissão: a SEFAZ não a tem (217), e a nota
        // continua na fila, travada, com o mesmo texto.
        if (!c.recusa) {
            dialogos.Limpa();
            EXPECT_TRUE(NovoNFController()->Consulta(id));
            EXPECT_TRUE(dialogos.Mensagens().join('|').contains(QStringLiteral("emitida em CONTINGÊNCIA e ainda não foi "
                                                                             "transmitida")))
                << dialogos.Mensagens().join('|').toStdString();
            EXPECT_TRUE(NFEmContingencia(id));
            EXPECT_EQ(SoONFe(Linha(id)->GetXML()), SoONFe(v.XML));
            EXPECT_EQ(Envios(), enviosAntes);
        }

        TEnvioContingencia envio;
        if (c.recusa) {
            // A SEFAZ ainda fora: nada sai, e a nota segue na fila, igual.
            const TRodadaContingencia rodada = envio.Rodada();
            EXPECT_EQ(rodada.SemComunicacao, 1);
            EXPECT_EQ(rodada.Autorizadas, 0);
            TEnvioNF ainda;
            ASSERT_TRUE(NovoNFEnvioModel()->ultimo(id, ainda));
            EXPECT_EQ(ainda.ID, v.ID);
            EXPECT_EQ(ainda.Resultado, reContingencia);
            EXPECT_EQ(ainda.XML, v.XML);
            EXPECT_FALSE(NFEmEdicao(id));
            recusa = false;
        }
        const TRodadaContingencia rodada = envio.Rodada();
        EXPECT_EQ(rodada.Autorizadas, 1);
        EXPECT_EQ(Envios() - enviosAntes, 1);
        EXPECT_EQ(DocumentosRecebidos().back(), SoONFe(v.XML));
        nf = Linha(id);
        EXPECT_EQ(nf->GetSITUACAO(), 2);
        EXPECT_EQ(nf->GetTPEMIS(), 9);
        EXPECT_TRUE(nf->GetXML().contains(QStringLiteral("<nfeProc")));
        EXPECT_EQ(SoONFe(nf->GetXML()), SoONFe(v.XML)); // o mesmo texto, só com o protocolo
        EXPECT_EQ(NovoNFEnvioModel()->daNF(id).back().Resultado, reAutorizado);
        EXPECT_TRUE(NFsAguardandoTransmissao().empty());
        EXPECT_EQ(envio.Rodada().Autorizadas, 0);
        EXPECT_EQ(Envios() - enviosAntes, 1);
    }
    ConfereComAAutorizadora();
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    DefinePonteNF(nullptr);
}

// Duas estações com o envio em segundo plano e uma nota só: a que tem a
// trava da transmissão manda; a outra não manda nada, nem enquanto a trava é
// da primeira, nem depois que ela autorizou.
TEST_F(EnvioGuardado, EnvioEmSegundoPlanoDeDuasEstacoesMandaUmaVez)
{
    RegistraPonteNF();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
    EXPECT_EQ(Envios(), 0);
    int quantas = 0;
    qint64 segundos = -1;
    ResumoContingencia(quantas, segundos);
    EXPECT_EQ(quantas, 1);
    EXPECT_GE(segundos, 0);

    // A outra estação está transmitindo esta nota agora (tem a trava).
    ASSERT_TRUE(NovoNFEnvioModel()->trava(id));
    TEnvioContingencia estacaoA, estacaoB;
    const TRodadaContingencia ocupada = estacaoB.Rodada();
    EXPECT_EQ(ocupada.Ocupadas, 1);
    EXPECT_EQ(ocupada.Autorizadas, 0);
    EXPECT_EQ(Envios(), 0);
    TEnvioNF v;
    ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, v));
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 3 WHERE ID = %1").arg(id)); // a outra soltou sem enviar

    EXPECT_EQ(estacaoA.Rodada().Autorizadas, 1);
    const TRodadaContingencia depois = estacaoB.Rodada();
    EXPECT_EQ(depois.Autorizadas + depois.Ocupadas + depois.SemComunicacao + depois.Recusadas, 0);
    EXPECT_EQ(Envios(), 1);
    EXPECT_EQ(DocumentosRecebidos(), QStringList{SoONFe(v.XML)});
    ResumoContingencia(quantas, segundos);
    EXPECT_EQ(quantas, 0);
    ConfereComAAutorizadora();
    DefinePonteNF(nullptr);
}

// A SEFAZ recusa a nota da contingência: a NF mostra a rejeição e volta a ser
// editável (o usuário corrige e emite de novo pelos caminhos da lista).
TEST_F(EnvioGuardado, ContingenciaRecusadaMostraARejeicaoELiberaANF)
{
    RegistraPonteNF();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        sefaz.envios = {[this] {
            return Soap(RetEnvi(104, QStringLiteral("Lote processado"),
                                ProtNFe(sefaz.chave, 778, QStringLiteral("Rejeição: Informado NCM inexistente"),
                                        sefaz.digest, QString())));
        }};
    }
    const TRodadaContingencia rodada = TEnvioContingencia().Rodada();
    EXPECT_EQ(rodada.Recusadas, 1);
    const auto nf = Linha(id);
    EXPECT_EQ(nf->GetSITUACAO(), 3);
    EXPECT_EQ(nf->GetCSTAT(), 778);
    EXPECT_EQ(NovoNFEnvioModel()->daNF(id).back().Resultado, reRecusado);
    EXPECT_TRUE(NFsAguardandoTransmissao().empty());
    EXPECT_TRUE(NFEmEdicao(id));
    DefinePonteNF(nullptr);
}

// A SEFAZ recusa o pedido, e não a nota: a resposta do lote vem sem o
// protocolo dela (consumo indevido, certificado do transmissor). A nota da
// contingência (o DANFCe dela está com o consumidor) segue na fila com a
// mesma versão, e sai como está quando a SEFAZ a aceita.
TEST_F(EnvioGuardado, ContingenciaComOPedidoRecusadoSegueNaFila)
{
    RegistraPonteNF();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
    TEnvioNF v;
    ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, v));

    const struct {
        int cStat;
        const char* motivo;
    } recusas[] = {{656, "Rejeição: Consumo Indevido"}, {280, "Rejeição: Certificado Transmissor inválido"}};
    TEnvioContingencia envio;
    for (const auto& c : recusas) {
        SCOPED_TRACE(c.cStat);
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            sefaz.envios = {sefaz.Lote(c.cStat, QString::fromUtf8(c.motivo))};
        }
        const int enviosAntes = Envios();
        const TRodadaContingencia rodada = envio.Rodada();
        EXPECT_GT(Envios(), enviosAntes) << "a rodada não mandou a nota";
        EXPECT_EQ(rodada.Recusadas, 0);
        EXPECT_EQ(rodada.SemComunicacao, 1);
        const auto versoes = NovoNFEnvioModel()->daNF(id);
        ASSERT_EQ(versoes.size(), 1u);
        EXPECT_EQ(versoes.back().Resultado, reContingencia);
        EXPECT_EQ(versoes.back().XML, v.XML);
        EXPECT_EQ(NFsAguardandoTransmissao(), std::vector<int>{id});
        const auto nf = Linha(id);
        EXPECT_EQ(nf->GetSITUACAO(), 3);
        EXPECT_TRUE(nf->GetXMOTIVO().contains(QStringLiteral("CONTINGÊNCIA"))) << nf->GetXMOTIVO().toStdString();
        EXPECT_TRUE(nf->GetXMOTIVO().contains(QString::number(c.cStat))) << nf->GetXMOTIVO().toStdString();
        EXPECT_FALSE(NFEmEdicao(id));
    }

    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        sefaz.envios = {[this] { return Recebe(); }};
    }
    EXPECT_EQ(envio.Rodada().Autorizadas, 1);
    EXPECT_EQ(Linha(id)->GetSITUACAO(), 2);
    EXPECT_EQ(SoONFe(Linha(id)->GetXML()), SoONFe(v.XML));
    EXPECT_TRUE(NFsAguardandoTransmissao().empty());
    ConfereComAAutorizadora();
    DefinePonteNF(nullptr);
}

// A SEFAZ lê o pedido da nota da contingência e não responde, e a consulta
// diz que não a tem (217): é falta de comunicação, não recusa. A nota (o
// documento do DANFCe entregue) segue na fila da transmissão com a mesma
// versão, rodada após rodada, e sai como está quando a SEFAZ volta.
TEST_F(EnvioGuardado, ContingenciaSemRespostaSegueNaFilaAteAutorizar)
{
    RegistraPonteNF();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
    TEnvioNF v;
    ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, v));

    TEnvioContingencia envio;
    for (int rodada = 1; rodada <= 2; ++rodada) {
        SCOPED_TRACE(rodada);
        Roteiro({TEnvio::PerdeSemGuardar}, {TConsulta::Responde});
        const int enviosAntes = Envios();
        const TRodadaContingencia fora = envio.Rodada();
        EXPECT_GT(Envios(), enviosAntes) << "a rodada não mandou a nota";
        EXPECT_EQ(fora.SemComunicacao, 1);
        EXPECT_EQ(fora.Recusadas, 0);
        EXPECT_EQ(fora.Autorizadas, 0);
        const auto versoes = NovoNFEnvioModel()->daNF(id);
        ASSERT_EQ(versoes.size(), 1u);
        EXPECT_EQ(versoes.back().ID, v.ID);
        EXPECT_EQ(versoes.back().Resultado, reContingencia);
        EXPECT_EQ(versoes.back().XML, v.XML);
        EXPECT_EQ(NFsAguardandoTransmissao(), std::vector<int>{id});
        EXPECT_TRUE(NFEmContingencia(id));
        const auto nf = Linha(id);
        EXPECT_EQ(nf->GetSITUACAO(), 3);
        EXPECT_EQ(nf->GetCSTAT(), 0);
        EXPECT_TRUE(nf->GetXMOTIVO().contains(QStringLiteral("CONTINGÊNCIA"))) << nf->GetXMOTIVO().toStdString();
        EXPECT_FALSE(NFEmEdicao(id));
    }

    Roteiro({TEnvio::Responde}, {TConsulta::Responde});
    EXPECT_EQ(envio.Rodada().Autorizadas, 1);
    const auto nf = Linha(id);
    EXPECT_EQ(nf->GetSITUACAO(), 2);
    EXPECT_EQ(SoONFe(nf->GetXML()), SoONFe(v.XML));
    EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), 1u);
    // Tudo o que saiu foi o mesmo texto, o do DANFCe.
    for (const QString& d : DocumentosRecebidos()) EXPECT_EQ(d, SoONFe(v.XML));
    EXPECT_TRUE(NFsAguardandoTransmissao().empty());
    ConfereComAAutorizadora();
    DefinePonteNF(nullptr);
}

// O programa parou no meio de um envio (a NF ficou "transmitindo" com a versão
// assinada sem desfecho). O Transmitir da tela, dentro do prazo da posse, não
// manda nada; passado o prazo, consulta a chave e manda o MESMO texto. O
// Consultar que ouve 217 deixa a versão à espera do reenvio, e o Transmitir
// seguinte também manda o mesmo texto: a nota nunca é assinada de novo.
TEST_F(EnvioGuardado, NFQueFicouTransmitindoVaiDeNovoComOMesmoTexto)
{
    RegistraPonteNF();
    IniciaDox();
    struct TCaso {
        const char* nome;
        bool consultaAntes; // o usuário usa Consultar antes de Transmitir
    };
    const TCaso casos[] = {{"Transmitir depois do prazo", false}, {"Consultar e Transmitir", true}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // O envio saiu e a resposta não veio; o programa parou ali.
        Roteiro({TEnvio::PerdeSemGuardar}, {TConsulta::Perde});
        const int id = NFCe();
        TRetornoNF r;
        EXPECT_FALSE(dox->TransmiteNF(id, r));
        TEnvioNF pendente;
        ASSERT_TRUE(NovoNFEnvioModel()->pendente(id, pendente));
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP WHERE ID_NF = %1").arg(id));
        Roteiro({TEnvio::Responde}, {TConsulta::Responde});
        const int enviosAntes = Envios();
        const int requisicoesAntes = sefaz.servidor.QuantidadeRequisicoes();

        // Dentro do prazo: a posse pode ser de outra estação, e nada sai.
        dialogos.Limpa();
        EXPECT_FALSE(NovoNFController()->Transmite(id));
        EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), requisicoesAntes);
        EXPECT_TRUE(dialogos.Mensagens().join('|').contains(QStringLiteral("MESMO documento assinado")))
            << dialogos.Mensagens().join('|').toStdString();
        EXPECT_EQ(Linha(id)->GetSITUACAO(), 1);

        if (c.consultaAntes) {
            dialogos.Limpa();
            Roteiro({TEnvio::Responde}, {TConsulta::NegaQueTem, TConsulta::Responde});
            NovoNFController()->Consulta(id);
            EXPECT_TRUE(dialogos.Mensagens().join('|').contains(QStringLiteral("Use Transmitir")))
                << dialogos.Mensagens().join('|').toStdString();
            EXPECT_EQ(Linha(id)->GetSITUACAO(), 3);
            TEnvioNF ainda;
            ASSERT_TRUE(NovoNFEnvioModel()->pendente(id, ainda)) << "a versão enviada virou recusada";
            EXPECT_EQ(ainda.ID, pendente.ID);
            EXPECT_FALSE(NFEmEdicao(id));
        } else {
            banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = DATEADD(-%1 SECOND TO CURRENT_TIMESTAMP) "
                                         "WHERE ID_NF = %2")
                              .arg(PrazoPosseContingenciaSegundos + 60)
                              .arg(id));
        }
        const int requisicoesAntesDoEnvio = sefaz.servidor.QuantidadeRequisicoes();
        dialogos.Limpa();
        EXPECT_TRUE(NovoNFController()->Transmite(id)) << dialogos.Mensagens().join('|').toStdString();
        const QList<TRequisicaoHttps> reqs = sefaz.servidor.Requisicoes();
        ASSERT_GT(reqs.size(), requisicoesAntesDoEnvio);
        EXPECT_TRUE(reqs[requisicoesAntesDoEnvio].Rota.startsWith(RotaConsulta)) << "o envio não começou pela consulta";
        EXPECT_EQ(Envios() - enviosAntes, 1);
        EXPECT_EQ(DocumentosRecebidos().back(), SoONFe(pendente.XML));
        const auto versoes = NovoNFEnvioModel()->daNF(id);
        ASSERT_EQ(versoes.size(), 1u) << "a NF foi assinada de novo";
        EXPECT_EQ(versoes.back().Resultado, reAutorizado);
        const auto nf = Linha(id);
        EXPECT_EQ(nf->GetSITUACAO(), 2);
        EXPECT_EQ(DigestDoXML(nf->GetXML()), pendente.Digest);
    }
    ConfereComAAutorizadora();
    Dox.reset();
    DefinePonteNF(nullptr);
}

// A nota da contingência saiu e ficou sem resposta, e a consulta também: o
// Consultar que ouve da SEFAZ que não a tem (217) diz que a transmissão já foi
// tentada e não chegou, não que ela "ainda não foi transmitida".
TEST_F(EnvioGuardado, ConsultarDaContingenciaJaTentadaDizQueElaNaoChegou)
{
    RegistraPonteNF();
    IniciaDox();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
    Roteiro({TEnvio::PerdeSemGuardar}, {TConsulta::Perde});
    EXPECT_EQ(TEnvioContingencia().Rodada().SemComunicacao, 1);

    Roteiro({TEnvio::Responde}, {TConsulta::NegaQueTem});
    dialogos.Limpa();
    EXPECT_TRUE(NovoNFController()->Consulta(id));
    const QString texto = dialogos.Mensagens().join('|');
    EXPECT_TRUE(texto.contains(QStringLiteral("já tentou transmiti-la"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("ainda não foi transmitida"))) << texto.toStdString();
    EXPECT_TRUE(NFEmContingencia(id));
    Dox.reset();
    DefinePonteNF(nullptr);
}

// O programa parou no meio do envio de uma NFC-e (a SEFAZ não a recebeu) e
// voltou mais de 5 minutos depois: a SEFAZ recusa a versão guardada pela hora
// de emissão atrasada (704). A recusa é final para aqueles bytes: o mesmo
// número, com a mesma chave, sai de novo na hora, assinado com a hora de
// agora, e a nota termina autorizada sem outra ação do usuário.
TEST_F(EnvioGuardado, NFCeRetomadaTardeSaiAssinadaDeNovoComAHoraDeAgora)
{
    RegistraPonteNF();
    IniciaDox();
    Roteiro({TEnvio::PerdeSemGuardar}, {TConsulta::Perde});
    const int id = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(id, r));
    TEnvioNF pendente;
    ASSERT_TRUE(NovoNFEnvioModel()->pendente(id, pendente));
    // A parada no meio do envio; a volta é 11 minutos depois (a posse vencida
    // no banco, e a nota velha para a SEFAZ).
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
    banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = DATEADD(-%1 SECOND TO CURRENT_TIMESTAMP), "
                                 "REGISTRO = DATEADD(-%1 SECOND TO CURRENT_TIMESTAMP) WHERE ID_NF = %2")
                      .arg(PrazoPosseContingenciaSegundos + 60)
                      .arg(id));
    // A hora de emissão tem a precisão do segundo: a versão nova precisa de
    // um segundo seguinte ao da guardada para ser outra.
    const QDateTime emitida = QDateTime::fromString(Tag(pendente.XML, QStringLiteral("dhEmi")), Qt::ISODate);
    ASSERT_TRUE(emitida.isValid()) << pendente.XML.left(300).toStdString();
    const QDateTime salto = emitida.addSecs(1);
    for (int i = 0; i < 40 && QDateTime::currentDateTimeUtc() <= salto; ++i) QThread::msleep(50);
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        saltoEm = salto;
        saltoDoRelogio = PrazoPosseContingenciaSegundos + 60;
    }
    Roteiro({TEnvio::Responde}, {TConsulta::Responde});

    dialogos.Limpa();
    EXPECT_TRUE(NovoNFController()->Transmite(id)) << dialogos.Mensagens().join('|').toStdString();
    const auto versoes = NovoNFEnvioModel()->daNF(id);
    ASSERT_EQ(versoes.size(), 2u);
    EXPECT_EQ(versoes[0].ID, pendente.ID);
    EXPECT_EQ(versoes[0].Resultado, reRecusado);
    EXPECT_EQ(versoes[0].CStat, 704);
    EXPECT_EQ(versoes[1].Resultado, reAutorizado);
    EXPECT_EQ(versoes[1].Chave, pendente.Chave);
    EXPECT_NE(versoes[1].Digest, pendente.Digest);
    EXPECT_GT(QDateTime::fromString(Tag(versoes[1].XML, QStringLiteral("dhEmi")), Qt::ISODate), emitida);
    const auto nf = Linha(id);
    EXPECT_EQ(nf->GetSITUACAO(), 2);
    EXPECT_EQ(DigestDoXML(nf->GetXML()), versoes[1].Digest);
    ConfereComAAutorizadora();
    Dox.reset();
    DefinePonteNF(nullptr);
}

// A estação caiu no meio do envio da NFC-e da contingência (o DANFCe dela já
// está com o consumidor) e a retomada chega tarde: a SEFAZ responde 704 (hora
// de emissão atrasada) àquela versão. A nota da contingência nunca é assinada
// de novo: o que sai é o texto do DANFCe, e nenhuma versão nova nasce.
TEST_F(EnvioGuardado, ContingenciaRecusadaPelaHoraAtrasadaNuncaEAssinadaDeNovo)
{
    RegistraPonteNF();
    IniciaDox();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
    TEnvioNF v;
    ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, v));
    // A queda no meio do envio em segundo plano: a versão ficou "enviando",
    // a NF "transmitindo", e a posse venceu há tempo.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
    banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET RESULTADO = %1, TENTATIVA = DATEADD(-%2 SECOND TO "
                                 "CURRENT_TIMESTAMP), POSSE = 'OUTRA-ESTACAO/1' WHERE ID = %3")
                      .arg(reEnviando)
                      .arg(PrazoPosseContingenciaSegundos + 60)
                      .arg(v.ID));
    TEnvioNF pendente;
    ASSERT_TRUE(NovoNFEnvioModel()->pendente(id, pendente));
    ASSERT_EQ(pendente.ID, v.ID);
    const QDateTime emitida = QDateTime::fromString(Tag(v.XML, QStringLiteral("dhEmi")), Qt::ISODate);
    ASSERT_TRUE(emitida.isValid()) << v.XML.left(300).toStdString();
    const QDateTime salto = emitida.addSecs(1);
    for (int i = 0; i < 40 && QDateTime::currentDateTimeUtc() <= salto; ++i) QThread::msleep(50);
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        saltoEm = salto;
        saltoDoRelogio = PrazoPosseContingenciaSegundos + 60;
        contingenciaAtrasada = true;
    }
    Roteiro({TEnvio::Responde}, {TConsulta::Responde});
    const int enviosAntes = Envios();

    dialogos.Limpa();
    EXPECT_FALSE(NovoNFController()->Transmite(id)) << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(Envios() - enviosAntes, 1) << dialogos.Mensagens().join('|').toStdString();
    for (const QString& d : DocumentosRecebidos()) EXPECT_TRUE(d == SoONFe(v.XML)) << "saiu um documento assinado de novo";
    const auto versoes = NovoNFEnvioModel()->daNF(id);
    ASSERT_EQ(versoes.size(), 1u) << "a nota da contingência foi assinada de novo";
    EXPECT_EQ(versoes[0].ID, v.ID);
    EXPECT_EQ(versoes[0].Digest, v.Digest);
    EXPECT_EQ(versoes[0].XML, v.XML);
    EXPECT_NE(Linha(id)->GetSITUACAO(), 2);
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        EXPECT_TRUE(guardadas.isEmpty());
        saltoEm = QDateTime();
        contingenciaAtrasada = false;
    }
    Dox.reset();
    DefinePonteNF(nullptr);
}

// O programa parou no meio do envio de uma NFC-e no caixa (a SEFAZ não a
// recebeu, e a marca do DANFCe a entregar ficou nesta estação) e voltou mais
// de 5 minutos depois, ainda dentro do prazo da posse. A posse é de um
// processo desta estação que já não existe: a partida retoma o envio na hora;
// a SEFAZ recusa a hora atrasada (704), a nota sai assinada de novo com a
// mesma chave e é autorizada, e o DANFCe sai para o consumidor. A posse viva
// de outra estação, não: nada sai, e a mensagem diz a hora da retomada.
TEST_F(EnvioGuardado, PartidaRetomaNaHoraOEnvioQueParouNestaEstacao)
{
    RegistraPonteNF();
    IniciaDox();
    int visualizados = 0;
    TDFeReportFortes::VisualizadorImpressao = [&visualizados](const TRelatorioPreparado&) { ++visualizados; };
    // Um processo que já terminou: o número dele não é de ninguém (a posse
    // dele vai com a conexão 0, que o servidor nunca lista).
    QProcess parado;
    parado.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(parado.waitForStarted());
    const qint64 pidParado = parado.processId();
    ASSERT_TRUE(parado.waitForFinished());

    struct TCaso {
        const char* nome;
        QString posse;
        bool retomada;
    };
    const TCaso casos[] = {
        {"processo desta estação que parou", IdDaEstacao() + QStringLiteral("/%1@0").arg(pidParado), true},
        {"outra estação enviando", QStringLiteral("OUTRA-ESTACAO/%1").arg(pidParado), false},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        Roteiro({TEnvio::PerdeSemGuardar}, {TConsulta::Perde});
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            saltoEm = QDateTime();
        }
        const int id = NFCe();
        TRetornoNF r;
        EXPECT_FALSE(dox->TransmiteNF(id, r));
        TEnvioNF pendente;
        ASSERT_TRUE(NovoNFEnvioModel()->pendente(id, pendente));
        // A parada no meio do envio: a NF em "transmitindo" com a posse viva.
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP, POSSE = '%1' WHERE ID_NF = %2")
                          .arg(c.posse)
                          .arg(id));
        const QString marcas = QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/a-entregar"));
        ASSERT_TRUE(QDir().mkpath(marcas));
        {
            QFile marca(QDir(marcas).filePath(QString::number(id)));
            ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
        }
        // A volta, minutos depois: a SEFAZ acha a nota velha.
        const QDateTime emitida = QDateTime::fromString(Tag(pendente.XML, QStringLiteral("dhEmi")), Qt::ISODate);
        ASSERT_TRUE(emitida.isValid());
        const QDateTime salto = emitida.addSecs(1);
        for (int i = 0; i < 40 && QDateTime::currentDateTimeUtc() <= salto; ++i) QThread::msleep(50);
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            saltoEm = salto;
            saltoDoRelogio = 6 * 60;
        }
        Roteiro({TEnvio::Responde}, {TConsulta::Responde});
        const int enviosAntes = Envios();
        visualizados = 0;
        dialogos.Limpa();

        RetomaVendasInterrompidasNFCe(1);

        const QString ditos = dialogos.Mensagens().join('|');
        const auto versoes = NovoNFEnvioModel()->daNF(id);
        if (!c.retomada) {
            EXPECT_EQ(Envios(), enviosAntes);
            EXPECT_EQ(Linha(id)->GetSITUACAO(), 1);
            EXPECT_EQ(versoes.size(), 1u);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("A partir das \\d\\d:\\d\\d, Transmitir a retoma"))
                            .match(ditos)
                            .hasMatch())
                << ditos.toStdString();
            continue;
        }
        ASSERT_EQ(versoes.size(), 2u) << ditos.toStdString();
        EXPECT_EQ(versoes[0].ID, pendente.ID);
        EXPECT_EQ(versoes[0].CStat, 704);
        EXPECT_EQ(versoes[0].Resultado, reRecusado);
        EXPECT_EQ(versoes[1].Resultado, reAutorizado);
        EXPECT_EQ(versoes[1].Chave, pendente.Chave);
        EXPECT_EQ(Linha(id)->GetSITUACAO(), 2);
        EXPECT_EQ(visualizados, 1) << "o DANFCe da nota autorizada não saiu: " << ditos.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(marcas).filePath(QString::number(id))));
    }
    ConfereComAAutorizadora();
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    Dox.reset();
    DefinePonteNF(nullptr);
}

// A NFC-e da contingência tem um dono só. Entre duas rodadas, "Gerar NFC 65"
// da venda consulta a nota (a SEFAZ não a tem: 217) e ela segue na fila, sem
// virar rejeitada. No meio de uma rodada (o envio em segundo plano está
// mandando a nota e a SEFAZ demora e responde 108), o mesmo botão é recusado:
// nenhuma consulta sai, nada muda na nota, e ela segue na fila. A volta da
// SEFAZ autoriza a nota com a chave do DANFCe entregue, o mesmo documento.
TEST_F(EnvioGuardado, ConsultaNoMeioDaRodadaNaoTiraAContingenciaDaFila)
{
    RegistraPonteNF();
    IniciaDox();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
    TEnvioNF danfce;
    ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, danfce));

    // A SEFAZ que para: cada envio fica preso até o teste soltar e responde
    // 108; a consulta da chave diz que não tem a nota (217).
    std::mutex trava;
    std::condition_variable sinal;
    int enviosPresos = 0;
    bool solta = false;
    std::atomic<int> consultasFeitas{0};
    DefineMostraStatus([](const QString&) {}); // a rodada roda em outra thread
    const QString endereco = enderecoSefaz;
    DefinePreparoComponente([&, endereco](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        c.OnTransmit = [&](const QString& dados, const QString& url, const QString&, const QString&,
                           QString& resposta, int& http, int& interno) {
            http = 200;
            interno = 0;
            if (url.contains(QStringLiteral("NFeConsultaProtocolo4"))) {
                ++consultasFeitas;
                const QString chave =
                    QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>")).match(dados).captured(1);
                resposta = QString::fromUtf8(Soap(RetConsSit(chave, 217, QString())).Corpo);
                return;
            }
            std::unique_lock<std::mutex> l(trava);
            ++enviosPresos;
            sinal.notify_all();
            // O limite só evita um teste preso para sempre.
            sinal.wait_for(l, std::chrono::seconds(120), [&] { return solta; });
            resposta = QString::fromUtf8(
                Soap(RetEnvi(108, QStringLiteral("Servico Paralisado Momentaneamente (curto prazo)"))).Corpo);
        };
    });
    auto linha = [this, id](const QString& coluna) {
        return banco.Inteiro(QStringLiteral("SELECT %1 FROM NF WHERE ID = %2").arg(coluna).arg(id));
    };
    auto resultado = [this, &danfce] {
        return banco.Inteiro(QStringLiteral("SELECT RESULTADO FROM NF_ENVIOS WHERE ID = %1").arg(danfce.ID));
    };

    // Entre as rodadas: a consulta ouve 217 e a nota segue na fila, como estava.
    {
        std::lock_guard<std::mutex> g(trava);
        solta = true;
    }
    dialogos.Limpa();
    NovoNFController()->Consulta(id);
    EXPECT_EQ(consultasFeitas.load(), 1);
    EXPECT_EQ(resultado(), reContingencia);
    EXPECT_EQ(linha(QStringLiteral("SITUACAO")), 3);
    EXPECT_EQ(linha(QStringLiteral("CSTAT")), 0) << "a nota da fila ficou com a resposta da consulta";
    EXPECT_EQ(NFsAguardandoTransmissao(), std::vector<int>{id});
    {
        std::lock_guard<std::mutex> g(trava);
        solta = false;
    }

    // A rodada manda a nota; a SEFAZ segura o envio.
    TEnvioContingencia envio;
    TRodadaContingencia rodada;
    std::thread fundo([&] {
        const TSemDialogosNestaThread semDialogos;
        rodada = envio.Rodada();
    });
    const auto soltaARodada = [&] {
        {
            std::lock_guard<std::mutex> g(trava);
            solta = true;
        }
        sinal.notify_all();
        fundo.join();
    };
    bool mandou = false;
    {
        std::unique_lock<std::mutex> l(trava);
        mandou = sinal.wait_for(l, std::chrono::seconds(120), [&] { return enviosPresos > 0; });
    }
    if (!mandou) {
        soltaARodada();
        FAIL() << "a rodada não mandou a nota";
    }
    EXPECT_EQ(resultado(), reEnviando);

    // O caixa aperta "Gerar NFC 65" (a consulta da nota) e Transmitir no meio
    // da rodada: a recusa diz o que é (este programa a envia agora, no envio
    // em segundo plano), com o número, e não promete a retomada numa hora.
    const QString enviadaPorEste =
        QStringLiteral("A nota nº %1 está sendo enviada agora por este programa, no envio em segundo plano: aguarde "
                       "a resposta da SEFAZ")
            .arg(linha(QStringLiteral("NNF")));
    for (const bool transmitir : {false, true}) {
        SCOPED_TRACE(transmitir ? "Transmitir" : "Consultar");
        dialogos.Limpa();
        EXPECT_FALSE(transmitir ? NovoNFController()->Transmite(id) : NovoNFController()->Consulta(id));
        const QString dito = dialogos.Mensagens().join('|');
        EXPECT_TRUE(dito.contains(enviadaPorEste)) << dito.toStdString();
        EXPECT_FALSE(dito.contains(QStringLiteral("Transmitir a retoma"))) << dito.toStdString();
        EXPECT_EQ(consultasFeitas.load(), 1) << "a consulta foi à SEFAZ com a nota sendo enviada";
        {
            std::lock_guard<std::mutex> g(trava);
            EXPECT_EQ(enviosPresos, 1) << "a nota foi enviada de novo no meio da rodada";
        }
        EXPECT_EQ(resultado(), reEnviando);
        EXPECT_EQ(linha(QStringLiteral("SITUACAO")), 1);
    }

    soltaARodada();
    EXPECT_EQ(rodada.SemComunicacao, 1);
    EXPECT_EQ(rodada.Recusadas, 0);
    // 108, e a consulta da própria rodada (217): a nota segue na fila.
    EXPECT_EQ(resultado(), reContingencia);
    EXPECT_EQ(linha(QStringLiteral("SITUACAO")), 3);
    EXPECT_EQ(NFsAguardandoTransmissao(), std::vector<int>{id});
    EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), 1u);

    // A SEFAZ volta: a nota sai como está, com a chave do DANFCe.
    DefinePreparoComponente([endereco](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    });
    EXPECT_EQ(TEnvioContingencia().Rodada().Autorizadas, 1);
    const auto nf = Linha(id);
    EXPECT_EQ(nf->GetSITUACAO(), 2);
    EXPECT_EQ(nf->GetCHAVE(), danfce.Chave);
    EXPECT_EQ(SoONFe(nf->GetXML()), SoONFe(danfce.XML));
    EXPECT_EQ(DocumentosRecebidos(), QStringList{SoONFe(danfce.XML)});
    ConfereComAAutorizadora();
    Dox.reset();
    DefinePonteNF(nullptr);
}

// Uma nota enviada sem desfecho é retomada em toda partida até terminar,
// qualquer que seja o caminho dela: a NFC-e da venda que parou no meio do
// envio nesta estação (com a marca do DANFCe) e a NFC-e transmitida da lista
// de NF cuja resposta não chegou. Na primeira partida a SEFAZ está fora do ar
// (nada sai e a nota segue sem desfecho); na segunda ela voltou, e a nota
// termina autorizada com o mesmo documento, o DANFCe da venda sai, e a
// partida seguinte não tem mais nada a retomar.
TEST_F(EnvioGuardado, PartidaOfereceANotaSemDesfechoAteElaTerminar)
{
    RegistraPonteNF();
    IniciaDox();
    int visualizados = 0;
    TDFeReportFortes::VisualizadorImpressao = [&visualizados](const TRelatorioPreparado&) { ++visualizados; };
    QProcess parado;
    parado.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(parado.waitForStarted());
    const qint64 pidParado = parado.processId();
    ASSERT_TRUE(parado.waitForFinished());
    const QString marcas = QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/a-entregar"));

    struct TCaso {
        const char* nome;
        bool daVenda; // parou no meio do envio, com a marca do DANFCe
    };
    for (const TCaso& c : {TCaso{"venda que parou no meio do envio", true}, TCaso{"enviada da lista de NF", false}}) {
        SCOPED_TRACE(c.nome);
        Roteiro({TEnvio::PerdeSemGuardar}, {TConsulta::Perde});
        const int id = NFCe();
        TRetornoNF r;
        EXPECT_FALSE(dox->TransmiteNF(id, r));
        TEnvioNF pendente;
        ASSERT_TRUE(NovoNFEnvioModel()->pendente(id, pendente));
        const QString marca = QDir(marcas).filePath(QString::number(id));
        if (c.daVenda) {
            banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
            banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP, POSSE = '%1' WHERE "
                                         "ID_NF = %2")
                              .arg(IdDaEstacao() + QStringLiteral("/%1@0").arg(pidParado))
                              .arg(id));
            ASSERT_TRUE(QDir().mkpath(marcas));
            QFile arquivo(marca);
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        }

        // Primeira partida: a SEFAZ fora do ar (o envio e a consulta se perdem).
        Roteiro({TEnvio::PerdeSemGuardar}, {TConsulta::Perde});
        int consultasAntes = consultadas;
        visualizados = 0;
        dialogos.Limpa();
        RetomaVendasInterrompidasNFCe(1);
        EXPECT_GT(consultadas, consultasAntes) << "a partida não retomou a nota";
        EXPECT_TRUE(NovoNFEnvioModel()->pendente(id, pendente)) << "a nota sem desfecho virou outra coisa";
        EXPECT_EQ(Linha(id)->GetSITUACAO(), 3);
        EXPECT_EQ(visualizados, 0);
        if (c.daVenda) {
            EXPECT_TRUE(QFile::exists(marca)) << "a marca do DANFCe saiu com a nota sem desfecho";
        }

        // Segunda partida: a SEFAZ de volta.
        Roteiro({TEnvio::Responde}, {TConsulta::Responde});
        consultasAntes = consultadas;
        dialogos.Limpa();
        RetomaVendasInterrompidasNFCe(1);
        EXPECT_GT(consultadas, consultasAntes) << "a segunda partida não retomou a nota";
        const auto nf = Linha(id);
        EXPECT_EQ(nf->GetSITUACAO(), 2) << dialogos.Mensagens().join('|').toStdString();
        EXPECT_EQ(DigestDoXML(nf->GetXML()), pendente.Digest);
        EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), 1u) << "a nota foi assinada de novo";
        EXPECT_EQ(visualizados, 1) << "o DANFCe da nota autorizada não saiu";
        EXPECT_FALSE(QFile::exists(marca));

        // Terminada, ela não é mais oferecida.
        consultasAntes = consultadas;
        const int enviosAntes = Envios();
        dialogos.Limpa();
        RetomaVendasInterrompidasNFCe(1);
        EXPECT_EQ(consultadas, consultasAntes);
        EXPECT_EQ(Envios(), enviosAntes);
        EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    }
    ConfereComAAutorizadora();
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    Dox.reset();
    DefinePonteNF(nullptr);
}

// Com a SEFAZ fora do alcance, a rodada para na primeira nota (cada tentativa
// prende a estação pelo tempo da conexão); de volta a SEFAZ, todas saem, da
// mais antiga para a mais nova.
TEST_F(EnvioGuardado, RodadaSemComunicacaoParaNaPrimeiraNota)
{
    bool recusa = true;
    int tentativas = 0;
    DefinePreparoComponente([this, &recusa, &tentativas](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(enderecoSefaz));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        if (recusa)
            c.OnTransmit = [&tentativas](const QString&, const QString&, const QString&, const QString&, QString&,
                                         int&, int&) {
                ++tentativas;
                throw EDoxDFeExceptionNaoEnviado(QStringLiteral("Conexão recusada por 127.0.0.1"));
            };
    });
    RegistraPonteNF();
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(NFCe());
        TRetornoNF r;
        ASSERT_TRUE(dox->EmiteContingenciaNF(ids.back(), r)) << r.xMotivo.toStdString();
    }
    EXPECT_EQ(NFsAguardandoTransmissao(), ids);
    TEnvioContingencia envio;
    const TRodadaContingencia fora = envio.Rodada();
    EXPECT_EQ(fora.SemComunicacao, 1);
    EXPECT_EQ(tentativas, 1);
    EXPECT_EQ(NFsAguardandoTransmissao(), ids);

    recusa = false;
    EXPECT_EQ(envio.Rodada().Autorizadas, 3);
    EXPECT_EQ(Envios(), 3);
    EXPECT_TRUE(NFsAguardandoTransmissao().empty());
    ConfereComAAutorizadora();
    DefinePonteNF(nullptr);
}

// A estação que transmitia a nota da contingência parou no meio (caiu, foi
// fechada à força): a NF fica "transmitindo" com a posse dela. Dentro do
// prazo a posse é respeitada (a rodada conta a nota como ocupada e nada sai);
// passado o prazo, o envio retoma a nota, começando pela consulta da chave
// quando a versão pode ter saído, e a SEFAZ acaba com um documento só, o
// mesmo texto do DANFCe. A linha da janela conta a nota o tempo todo.
TEST_F(EnvioGuardado, PosseDeEstacaoQueParouRetomadaDepoisDoPrazo)
{
    RegistraPonteNF();
    DefineEspera([](int) {});
    struct TCaso {
        const char* nome;
        bool saiu;      // a estação marcou a versão como saindo (o pedido pode ter ido)
        bool recebida;  // a SEFAZ recebeu e autorizou o pedido que ficou sem resposta
        int enviosDepois;
    };
    const TCaso casos[] = {
        {"parou entre a posse e o envio", false, false, 1},
        {"parou com o pedido no ar, a SEFAZ não o recebeu", true, false, 1},
        {"parou com o pedido no ar, a SEFAZ o autorizou", true, true, 0},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = NFCe();
        TRetornoNF r;
        ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
        TEnvioNF v;
        ASSERT_TRUE(NovoNFEnvioModel()->emContingencia(id, v));
        // A outra estação tomou a nota e parou.
        ASSERT_TRUE(NovoNFEnvioModel()->trava(id));
        if (c.saiu) { ASSERT_TRUE(NovoNFEnvioModel()->marcaReenvio(v.ID)); }
        if (c.recebida) {
            std::lock_guard<std::mutex> g(sefaz.trava);
            guardadas[v.Chave] = v.Digest;
        }
        const int enviosAntes = Envios();
        const int requisicoesAntes = sefaz.servidor.QuantidadeRequisicoes();

        int quantas = 0;
        qint64 segundos = 0;
        ResumoContingencia(quantas, segundos);
        EXPECT_EQ(quantas, 1);
        EXPECT_EQ(NFsAguardandoTransmissao(), std::vector<int>{id});
        // Dentro do prazo: a posse é da outra estação.
        TEnvioContingencia envio;
        const TRodadaContingencia ocupada = envio.Rodada();
        EXPECT_EQ(ocupada.Ocupadas, 1);
        EXPECT_EQ(ocupada.Autorizadas, 0);
        EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), requisicoesAntes);
        EXPECT_EQ(Linha(id)->GetSITUACAO(), 1);

        // Passado o prazo (a hora da tentativa recuada no banco).
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = DATEADD(-%1 SECOND TO CURRENT_TIMESTAMP) "
                                     "WHERE ID_NF = %2")
                          .arg(PrazoPosseContingenciaSegundos + 60)
                          .arg(id));
        ResumoContingencia(quantas, segundos);
        EXPECT_EQ(quantas, 1);
        const TRodadaContingencia retomada = envio.Rodada();
        EXPECT_EQ(retomada.Autorizadas, 1);
        EXPECT_EQ(Envios() - enviosAntes, c.enviosDepois);
        const QList<TRequisicaoHttps> reqs = sefaz.servidor.Requisicoes();
        ASSERT_GT(reqs.size(), requisicoesAntes);
        // O pedido que pode ter saído é consultado antes de qualquer envio.
        if (c.saiu) { EXPECT_TRUE(reqs[requisicoesAntes].Rota.startsWith(RotaConsulta)) << reqs[requisicoesAntes].Rota.constData(); }
        if (c.enviosDepois > 0) { EXPECT_EQ(DocumentosRecebidos().back(), SoONFe(v.XML)); }
        const auto nf = Linha(id);
        EXPECT_EQ(nf->GetSITUACAO(), 2);
        EXPECT_EQ(SoONFe(nf->GetXML()), SoONFe(v.XML));
        EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), 1u);
        ResumoContingencia(quantas, segundos);
        EXPECT_EQ(quantas, 0);
        EXPECT_TRUE(NFsAguardandoTransmissao().empty());
    }
    ConfereComAAutorizadora();
    DefinePonteNF(nullptr);
}

// A posse só é solta com todas as versões abertas fora do prazo, e nunca a
// de uma nota que não é da contingência (a do caixa que caiu fica para o
// Consultar do usuário).
TEST_F(EnvioGuardado, SoltaSoAPosseAbandonadaDaContingencia)
{
    RegistraPonteNF();
    const int contingencia = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(contingencia, r)) << r.xMotivo.toStdString();
    ASSERT_TRUE(NovoNFEnvioModel()->trava(contingencia));
    const struct {
        const char* nome;
        int recuo; // segundos de recuo da hora da tentativa
        bool solta;
    } casos[] = {
        {"tentativa de agora", 0, false},
        {"tentativa no limite do prazo", PrazoPosseContingenciaSegundos - 30, false},
        {"tentativa fora do prazo", PrazoPosseContingenciaSegundos + 30, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(contingencia));
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = DATEADD(-%1 SECOND TO CURRENT_TIMESTAMP) "
                                     "WHERE ID_NF = %2")
                          .arg(c.recuo)
                          .arg(contingencia));
        EXPECT_EQ(LiberaPosseAbandonada(contingencia), c.solta);
        EXPECT_EQ(Linha(contingencia)->GetSITUACAO(), c.solta ? 3 : 1);
        EXPECT_TRUE(NFEmContingencia(contingencia)) << "a versão guardada não muda";
    }
    // Banco de antes da hora da tentativa: vale a do registro.
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(contingencia));
    banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = NULL, REGISTRO = DATEADD(-1 HOUR TO CURRENT_TIMESTAMP) "
                                 "WHERE ID_NF = %1").arg(contingencia));
    EXPECT_TRUE(LiberaPosseAbandonada(contingencia));

    // A NFC-e normal enviada sem resposta por um caixa que caiu: não é do envio em segundo plano.
    const int normal = NFCe();
    banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(normal));
    banco.Executa(QStringLiteral("INSERT INTO NF_ENVIOS (ID_NF, CHAVE, CNF, TPEMIS, EMISSAO, REGISTRO, DIGEST, XML, "
                                 "RESULTADO, TENTATIVA) VALUES (%1, '35261212345678000195650010000009991123456780', "
                                 "12345678, 1, CURRENT_TIMESTAMP, DATEADD(-1 HOUR TO CURRENT_TIMESTAMP), 'x', '<NFe/>', 0, "
                                 "DATEADD(-1 HOUR TO CURRENT_TIMESTAMP))")
                      .arg(normal));
    EXPECT_FALSE(LiberaPosseAbandonada(normal));
    EXPECT_EQ(Linha(normal)->GetSITUACAO(), 1);
    EXPECT_EQ(NFsAguardandoTransmissao(), std::vector<int>{contingencia});
    DefinePonteNF(nullptr);
}

namespace {

// Buraco negro: a conexão TCP é aceita (o sistema completa o aperto de mão
// pela fila de escuta) e nada volta, nem o aperto de mão TLS.
class TBuracoNegro {
public:
    TBuracoNegro()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(m_fd, 64) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            m_porta = ntohs(a.sin_port);
    }
    ~TBuracoNegro()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    TBuracoNegro(const TBuracoNegro&) = delete;
    TBuracoNegro& operator=(const TBuracoNegro&) = delete;
    bool Ok() const { return m_porta > 0; }
    QString Endereco() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_porta); }

private:
    int m_fd = -1;
    int m_porta = 0;
};

// Roda a fila de eventos desta thread até a condição valer ou o limite passar.
bool RodaAte(const std::function<bool()>& condicao, int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace

// O envio em segundo plano contra uma SEFAZ que aceita a conexão e nunca
// responde: a rodada corre numa thread de trabalho, e a thread da janela
// segue atendendo (um relógio de batimento nunca fica mais de 200 ms sem
// bater). A rodada não mostra nada na camada da janela nem abre diálogo, e o
// resultado chega à thread da janela.
TEST_F(EnvioGuardado, RodadaContraBuracoNegroNaoSeguraAJanela)
{
    TBuracoNegro buraco;
    ASSERT_TRUE(buraco.Ok());
    RegistraPonteNF();
    const int id = NFCe();
    TRetornoNF r;
    ASSERT_TRUE(dox->EmiteContingenciaNF(id, r)) << r.xMotivo.toStdString();
    const QString endereco = buraco.Endereco();
    DefinePreparoComponente([endereco](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        c.Configuracoes().WebServices().SetTimeOut(1500); // o limite de cada conversa, curto no teste
    });
    std::atomic<int> esperas{0};
    DefineEspera([&esperas](int) { ++esperas; });
    Situacoes.clear();
    dialogos.Limpa();

    TEnvioContingencia envio;
    QThread* threadDaRodada = nullptr;
    bool terminou = false;
    TRodadaContingencia resultado;
    envio.AoTerminarRodada = [&](const TRodadaContingencia& rodada) {
        threadDaRodada = QThread::currentThread();
        resultado = rodada;
        terminou = true;
        envio.Para();
    };
    qint64 maiorIntervalo = 0;
    QElapsedTimer batida;
    QTimer batimento;
    batimento.setInterval(10);
    QObject::connect(&batimento, &QTimer::timeout, [&] {
        maiorIntervalo = std::max(maiorIntervalo, batida.restart());
    });
    batida.start();
    batimento.start();
    envio.Inicia();
    // O limite cobre as duas conversas da rodada (envio e consulta) com folga.
    ASSERT_TRUE(RodaAte([&] { return terminou; }, 120000));
    batimento.stop();
    EXPECT_LT(maiorIntervalo, 200) << "a thread da janela ficou presa";
    EXPECT_EQ(threadDaRodada, QThread::currentThread());
    EXPECT_EQ(resultado.SemComunicacao, 1);
    EXPECT_EQ(resultado.Autorizadas, 0);
    EXPECT_FALSE(envio.Rodando());
    EXPECT_TRUE(Situacoes.isEmpty()) << Situacoes.join('|').toStdString();
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    // A nota segue na fila, com o mesmo texto.
    EXPECT_EQ(NFsAguardandoTransmissao(), std::vector<int>{id});
    EXPECT_EQ(NovoNFEnvioModel()->daNF(id).size(), 1u);
    EXPECT_EQ(Linha(id)->GetSITUACAO(), 3);
    DefinePonteNF(nullptr);
}

// Um dia de caixa com a SEFAZ fora do ar e depois de volta, com o programa
// aberto o tempo todo: o envio tenta em cada rodada durante a queda (a espera
// dobrando), o caixa segue vendendo em contingência na thread da janela, e a
// primeira rodada depois da volta manda todas as notas, uma vez cada.
TEST_F(EnvioGuardado, DiaComQuedaEVoltaDaSefazComOProgramaAberto)
{
    std::atomic<bool> fora{true};
    std::atomic<int> tentativas{0};
    DefinePreparoComponente([this, &fora, &tentativas](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(enderecoSefaz));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        // O gancho toma o lugar do transporte: só com a SEFAZ fora do ar.
        if (!fora) return;
        c.OnTransmit = [&tentativas](const QString&, const QString&, const QString&, const QString&, QString&, int&,
                                     int&) {
            ++tentativas;
            throw EDoxDFeExceptionNaoEnviado(QStringLiteral("Conexão recusada por 127.0.0.1"));
        };
    });
    DefineEspera([](int) {});
    RegistraPonteNF();

    TEnvioContingencia envio(TEsperaContingencia(100, 400));
    std::vector<TRodadaContingencia> rodadas;
    std::vector<int> esperasDepois;
    envio.AoTerminarRodada = [&](const TRodadaContingencia& rodada) {
        rodadas.push_back(rodada);
        esperasDepois.push_back(envio.EsperaAtual());
    };
    // A primeira venda do dia, já sem SEFAZ: o caixa aceita a contingência.
    auto vendeEmContingencia = [&] {
        const int id = NFCe();
        dialogos.Limpa();
        dialogos.RespondeDoc(QString());
        dialogos.RespondeConfirma(true);
        EXPECT_TRUE(NovoNFController()->Transmite(id)) << dialogos.Mensagens().join('|').toStdString();
        EXPECT_TRUE(NFEmContingencia(id));
        return id;
    };
    std::vector<int> ids{vendeEmContingencia()};
    envio.Inicia();
    // Durante a queda: rodadas que tentam (cada uma chega à SEFAZ fora do ar)
    // e a espera dobrando até o teto; o caixa vende mais uma no meio.
    ASSERT_TRUE(RodaAte([&] { return rodadas.size() >= 2; }, 60000));
    ids.push_back(vendeEmContingencia());
    ASSERT_TRUE(RodaAte([&] { return rodadas.size() >= 4; }, 60000));
    for (const auto& rodada : rodadas) {
        EXPECT_EQ(rodada.SemComunicacao, 1);
        EXPECT_EQ(rodada.Autorizadas, 0);
    }
    EXPECT_GE(tentativas.load(), 4);
    EXPECT_EQ(esperasDepois[0], 200);
    EXPECT_EQ(esperasDepois[1], 400);
    EXPECT_EQ(esperasDepois.back(), 400);
    EXPECT_EQ(Envios(), 0);

    // A SEFAZ volta entre duas rodadas (as rodadas só começam pelo relógio
    // desta thread): a próxima manda as duas.
    ASSERT_TRUE(RodaAte([&] { return !envio.Rodando(); }, 60000));
    fora = false;
    const size_t antes = rodadas.size();
    ASSERT_TRUE(RodaAte([&] { return rodadas.size() > antes; }, 60000));
    EXPECT_EQ(rodadas[antes].Autorizadas, 2) << Linha(ids[0])->GetXMOTIVO().toStdString();
    EXPECT_EQ(esperasDepois[antes], 100);
    EXPECT_EQ(Envios(), 2);
    for (const int id : ids) EXPECT_EQ(Linha(id)->GetSITUACAO(), 2);
    int quantas = -1;
    qint64 segundos = 0;
    ResumoContingencia(quantas, segundos);
    EXPECT_EQ(quantas, 0);
    envio.Para();
    ASSERT_TRUE(RodaAte([&] { return !envio.Rodando(); }, 60000));
    ConfereComAAutorizadora();
    DefinePonteNF(nullptr);
}

// A cópia do documento autorizado na pasta dos XML que uma queda de energia
// esvaziou, ou que sumiu, volta do banco na partida (todas as notas) e
// quando a nota é lida de novo (a impressão): o nfeProc guardado, byte a
// byte. A cópia que está inteira não é tocada, e nada é escrito para uma
// nota que não foi autorizada.
TEST_F(EnvioGuardado, CopiaDoXMLAutorizadoVaziaOuQueFaltaVoltaDoBanco)
{
    DefineEspera([](int) {});
    RegistraPonteNF();
    TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
    Config->SetDANFCeSaida(2);
    const QString pastaXML = pasta.Arquivo(QStringLiteral("XMLs"));
    auto arquivoDa = [&](const QString& chave) {
        QDirIterator it(pastaXML, {chave + QStringLiteral("-nfe.xml")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    };
    auto leArquivo = [](const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // AssinadoVelho: só o assinado, sem protocolo, de outra versão da mesma
    // chave (a estação que caiu no meio do envio; outra terminou a nota
    // assinando-a de novo).
    enum class TEstrago { Nenhum, Esvaziado, Apagado, AssinadoVelho };
    const struct {
        const char* nome;
        TEstrago estrago;
        bool naPartida; // regravado na partida (senão, na impressão da nota)
    } casos[] = {
        {"esvaziado, na partida", TEstrago::Esvaziado, true},
        {"apagado, na partida", TEstrago::Apagado, true},
        {"esvaziado, na impressão", TEstrago::Esvaziado, false},
        {"apagado, na impressão", TEstrago::Apagado, false},
        {"o assinado de outra versão, na partida", TEstrago::AssinadoVelho, true},
        {"o assinado de outra versão, na impressão", TEstrago::AssinadoVelho, false},
        {"inteiro", TEstrago::Nenhum, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = NFCe();
        TRetornoNF r;
        ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
        const auto nf = Linha(id);
        const QString chave = nf->GetCHAVE().trimmed();
        const QString caminho = arquivoDa(chave);
        ASSERT_FALSE(caminho.isEmpty()) << "o componente grava a cópia autorizada";
        const QByteArray doBanco = nf->GetXML().toUtf8();
        if (c.estrago == TEstrago::Esvaziado) {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (c.estrago == TEstrago::Apagado) {
            ASSERT_TRUE(QFile::remove(caminho));
        } else if (c.estrago == TEstrago::AssinadoVelho) {
            QString velho = SoONFe(nf->GetXML());
            velho.replace(DigestDoXML(nf->GetXML()), QStringLiteral("VmVyc2FvQW50ZXJpb3JSZWN1c2FkYQ=="));
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(velho.toUtf8());
        } else {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(doBanco + "<!-- inteira -->"); // qualquer conteúdo de quem mexeu na pasta fica
        }
        const QByteArray antes = leArquivo(caminho);
        if (c.naPartida) {
            EXPECT_EQ(RegravaXMLsAutorizadosNF(), c.estrago == TEstrago::Nenhum ? 0 : 1);
        } else {
            QString mensagem;
            EXPECT_TRUE(dox->ImprimeNF(id, 0, mensagem)) << mensagem.toStdString();
        }
        const QByteArray depois = leArquivo(caminho);
        if (c.estrago == TEstrago::Nenhum) {
            EXPECT_EQ(depois, antes);
        } else {
            EXPECT_EQ(arquivoDa(chave), caminho) << "no mesmo lugar";
            EXPECT_TRUE(depois.contains("<nfeProc")) << depois.left(200).constData();
            EXPECT_TRUE(depois.contains(DigestDoXML(nf->GetXML()).toUtf8()));
            EXPECT_EQ(SoONFe(QString::fromUtf8(depois)), SoONFe(nf->GetXML()));
        }
        // Uma segunda partida não tem nada a fazer.
        EXPECT_EQ(RegravaXMLsAutorizadosNF(), 0);
    }
    // A impressão da nota cuja cópia está inteira onde o componente a grava
    // não percorre a pasta dos XML (que cresce com cada nota da loja).
    {
        const int id = NFCe();
        TRetornoNF r;
        ASSERT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
        const QString caminho = arquivoDa(Linha(id)->GetCHAVE().trimmed());
        const QByteArray antes = leArquivo(caminho);
        const quint64 procuras = ProcurasNaPastaXML();
        QString mensagem;
        EXPECT_TRUE(dox->ImprimeNF(id, 0, mensagem)) << mensagem.toStdString();
        EXPECT_EQ(ProcurasNaPastaXML(), procuras);
        EXPECT_EQ(leArquivo(caminho), antes);
    }
    // A recusada não tem cópia autorizada a refazer.
    {
        std::lock_guard<std::mutex> g(sefaz.trava);
        sefaz.envios = {[this] {
            return Soap(RetEnvi(104, QStringLiteral("Lote processado"),
                                ProtNFe(sefaz.chave, 778, QStringLiteral("Rejeição: Informado NCM inexistente"),
                                        sefaz.digest, QString())));
        }};
    }
    const int recusada = NFCe();
    TRetornoNF r;
    EXPECT_FALSE(dox->TransmiteNF(recusada, r));
    const QString chave = NovoNFEnvioModel()->daNF(recusada).back().Chave;
    const QString caminho = arquivoDa(chave);
    if (!caminho.isEmpty()) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    EXPECT_EQ(RegravaXMLsAutorizadosNF(), 0);
    EXPECT_EQ(RegravaXMLsAutorizadosNF(recusada), 0);
    if (!caminho.isEmpty()) { EXPECT_EQ(QFileInfo(caminho).size(), 0); }
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    DefinePonteNF(nullptr);
}

// A espera entre as rodadas: dobra enquanto a SEFAZ não responde, até 10 min,
// e volta a 30 s na primeira rodada que chega a ela.
TEST(EsperaContingencia, DobraAteOTetoEVoltaQuandoChega)
{
    TEsperaContingencia espera;
    EXPECT_EQ(espera.Atual(), 30000);
    const std::pair<bool, int> passos[] = {{true, 60000},   {true, 120000},  {true, 240000}, {true, 480000},
                                           {true, 600000},  {true, 600000},  {false, 30000}, {true, 60000},
                                           {false, 30000},  {false, 30000}};
    for (const auto& [semComunicacao, esperado] : passos) EXPECT_EQ(espera.Depois(semComunicacao), esperado);
}

TEST(EsperaContingencia, TextoDaJanela)
{
    EXPECT_EQ(TextoContingencia(0, 500), QString());
    EXPECT_EQ(TextoContingencia(1, 20), QStringLiteral("1 NFC-e em contingência aguardando transmissão (a mais antiga "
                                                       "há menos de 1 min)"));
    EXPECT_EQ(TextoContingencia(3, 3 * 3600 + 125),
              QStringLiteral("3 NFC-e em contingência aguardando transmissão (a mais antiga há 3 h 2 min)"));
}

} // namespace

}  // namespace envio_guardado_test
