// O DANFCe da NFC-e autorizada sempre chega ao consumidor: na impressora
// térmica ou na do sistema, pela escolha desta máquina; sem impressora (ou
// com uma que não recebe) vira PDF na pasta dos DANFCe, com a mensagem de
// onde ficou e a visualização. A reimpressão do caixa acha o último.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"

#include "bridge/QuorDoxNF.h"
#include "data/FirebirdCliente.h"
#include "bridge/QuorDoxTermica.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "issuing/nfe/model.nf.h"
#include "platform/ImpressoraTermica.h"
#include "platform/PastaPrograma.h"
#include "platform/RelatorioBandas.h"
#include "tests/support/SemImpressora.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace entrega_danf_ce_test {

using namespace SefazFalsa;

namespace {

// Saída térmica de teste: guarda os bytes; recusa quando pedido.
class TSaidaGravada final : public ImpressoraTermica::ISaida {
public:
    TSaidaGravada(QByteArray& destino, bool recusa) : m_destino(destino), m_recusa(recusa) {}
    void Ativa() override
    {
        if (m_recusa) throw std::runtime_error("impressora desligada");
    }
    void Envia(const QByteArray& bytes) override { m_destino += bytes; }

private:
    QByteArray& m_destino;
    bool m_recusa;
};

QString TextoDoPDF(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), arquivo, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

class EntregaDANFCe : public TestePonteComSefaz {
protected:
    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
        TDFeReportFortes::VisualizadorImpressao = [this](const TRelatorioPreparado& r) { Visualizados << r.Titulo; };
        TDFeReportFortes::ConsultaImpressoraPadrao = [this] { return ImpressoraDoSistema; };
        TDFeReportFortes::EnvioImpressora = [this](const TRelatorioPreparado&, const QString& impressora) {
            NaImpressora << impressora;
        };
        ImpressoraTermica::DefineFabricaSaida([this](const QString& nome) {
            Termicas << nome;
            return std::make_unique<TSaidaGravada>(BytesTermica, TermicaRecusa);
        });
        Config->SetTermicaImpressora(QString());
        Config->SetDANFCeSaida(0);
    }
    void TearDown() override
    {
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        TDFeReportFortes::ConsultaImpressoraPadrao = nullptr;
        TDFeReportFortes::EnvioImpressora = nullptr;
        ImpressoraTermica::DefineFabricaSaida(nullptr);
        TestePonteComSefaz::TearDown();
    }

    int Autorizada()
    {
        const int id = NFCe();
        TRetornoNF r;
        EXPECT_TRUE(dox->TransmiteNF(id, r)) << r.xMotivo.toStdString();
        return id;
    }
    std::shared_ptr<INF> Linha(int id)
    {
        std::shared_ptr<INF> nf;
        NovoNFModel()->find(id, nf);
        return nf;
    }
    QString ArquivoDANFCe(int id)
    {
        return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/") + Linha(id)->GetCHAVE() +
                                              QStringLiteral("-nfe.pdf"));
    }
    QString MensagemPDF(int id, const QString& motivo = QString())
    {
        QStringList l;
        if (!motivo.isEmpty()) l << motivo << QString();
        l << QStringLiteral("O DANFCe da NFC-e nº %1 foi salvo em PDF:").arg(Linha(id)->GetNNF())
          << QDir::toNativeSeparators(ArquivoDANFCe(id)) << QString()
          << QStringLiteral("Entregue o arquivo ao consumidor ou imprima-o quando houver uma impressora.");
        return l.join(QStringLiteral("\r\n"));
    }

    QString ImpressoraDoSistema;
    QStringList Visualizados, NaImpressora, Termicas;
    QByteArray BytesTermica;
    bool TermicaRecusa = false;
};

} // namespace

// O DANFCe da venda autorizada: a nota lida do banco uma vez e o XML dela
// lido uma vez (a cópia do autorizado na pasta usa as mesmas leituras, e é
// gravada de novo quando falta), e nenhuma leitura do token do CSRT, que só
// vai no documento que se escreve e assina.
TEST_F(EntregaDANFCe, ImprimirAAutorizadaLeANotaUmaVez)
{
    const int id = Autorizada();
    const QString chave = Linha(id)->GetCHAVE();
    auto copias = [&] {
        QStringList achadas;
        QDirIterator it(pasta.Arquivo(QStringLiteral("XMLs")), {chave + QStringLiteral("-nfe.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) achadas << it.next();
        return achadas;
    };
    for (const bool semCopia : {false, true}) {
        SCOPED_TRACE(semCopia ? "sem a cópia do autorizado" : "com a cópia do autorizado");
        QFile::remove(ArquivoDANFCe(id));
        if (semCopia)
            for (const QString& c : copias()) QFile::remove(c);
        const quint64 antes = TransacoesIniciadas();
        const quint64 confirmadas = TransacoesConfirmadas();
        const quint64 lidos = LeiturasXMLNFe();
        QString msg;
        ASSERT_TRUE(dox->ImprimeNF(id, 0, msg)) << msg.toStdString();
        // A nota e a linha de crédito das impressões só leem: nenhuma
        // transação no banco, fora a primeira leitura do anexo (que fica com
        // ele para as seguintes).
        EXPECT_LE(TransacoesIniciadas() - antes, semCopia ? 0u : 1u) << "a nota e a linha de crédito das impressões";
        EXPECT_EQ(TransacoesConfirmadas() - confirmadas, 0u);
        EXPECT_EQ(LeiturasXMLNFe() - lidos, 1u) << "o XML da nota lido uma vez";
        EXPECT_TRUE(QFile::exists(ArquivoDANFCe(id)));
        const QStringList achadas = copias();
        ASSERT_EQ(achadas.size(), 1) << achadas.join('|').toStdString();
        QFile copia(achadas[0]);
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
        EXPECT_TRUE(copia.readAll().contains("<protNFe"));
    }
}

TEST_F(EntregaDANFCe, SemImpressoraViraPDFComAMensagemEAReimpressaoAchaOUltimo)
{
    const int id = Autorizada();
    dialogos.Limpa();
    QString msg;
    ASSERT_TRUE(dox->ImprimeNF(id, 0, msg)) << msg.toStdString();
    const QString arquivo = ArquivoDANFCe(id);
    ASSERT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
    const QString texto = TextoDoPDF(arquivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("DOCUMENTO AUXILIAR DA NOTA FISCAL DE"))) << texto.toStdString() << arquivo.toStdString();
    EXPECT_TRUE(texto.contains(FormatarChaveAcesso(Linha(id)->GetCHAVE()).left(39))) << texto.toStdString();
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{MensagemPDF(id, QStringLiteral("Nenhuma impressora térmica configurada em Configurações."))});
    EXPECT_EQ(Visualizados.size(), 1);
    EXPECT_TRUE(NaImpressora.isEmpty());
    EXPECT_TRUE(Termicas.isEmpty());

    // Reimprimir (F7 do caixa) acha o DANFCe, não "Não há cupom anterior".
    QFile::remove(arquivo);
    dialogos.Limpa();
    DoxTermica::ReimprimeUltimoCupom();
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(dialogos.Mensagens(),
              QStringList{MensagemPDF(id, QStringLiteral("Nenhuma impressora térmica configurada em Configurações."))});
    EXPECT_EQ(Visualizados.size(), 2);

    // Um cupom impresso depois passa a ser o último.
    Config->SetTermicaImpressora(QStringLiteral("CAIXA1"));
    DoxTermica::ImprimeTermica({QStringLiteral("CUPOM DE TESTE")});
    BytesTermica.clear();
    dialogos.Limpa();
    DoxTermica::ReimprimeUltimoCupom();
    EXPECT_TRUE(BytesTermica.contains("CUPOM DE TESTE"));
    EXPECT_TRUE(dialogos.Mensagens().isEmpty()) << dialogos.Mensagens().join('|').toStdString();
    EXPECT_EQ(Visualizados.size(), 2);
}

// Sem impressora nenhuma e sem visualização, as folhas A4 (a NFC-e
// autorizada em A4 e o DANFE da NF-e) viram PDF na pasta dos impressos, e a
// mensagem diz onde ele ficou.
TEST_F(EntregaDANFCe, FolhasA4SemImpressoraViramPDFComAMensagem)
{
    const int nfce = Autorizada();
    const int nfe = InsereNF(55, QStringLiteral("1"), ++numero, 0, QStringLiteral("NATOP, VPROD, VNF, FINNFE"),
                             QStringLiteral("'VENDA', 10, 10, 1"));
    Item(nfe, QStringLiteral("10"));
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    struct Caso {
        int id;
        QStringList trechos;
    };
    const Caso casos[] = {
        {nfce, {FormatarChaveAcesso(Linha(nfce)->GetCHAVE()).left(39), QStringLiteral("135260000000001")}},
        {nfe, {QStringLiteral("DANFE"), QStringLiteral("DESTINATÁRIO")}},
    };
    for (const Caso& c : casos) {
        QDir(SaidaImpressao::PastaImpressos()).removeRecursively();
        dialogos.Limpa();
        TSemImpressora sem(false);
        QString msg;
        ASSERT_TRUE(dox->ImprimeNF(c.id, 2, msg)) << msg.toStdString();
        const QStringList pdfs = TSemImpressora::PDFs();
        ASSERT_EQ(pdfs.size(), 1) << c.id;
        const QString texto = TextoDoPDF(pdfs.first());
        for (const QString& t : c.trechos) EXPECT_TRUE(texto.contains(t)) << t.toStdString() << texto.toStdString();
        const QStringList mensagens = dialogos.Mensagens();
        ASSERT_EQ(mensagens.size(), 1) << mensagens.join('|').toStdString();
        EXPECT_TRUE(mensagens.first().contains(QDir::toNativeSeparators(pdfs.first()))) << mensagens.first().toStdString();
        EXPECT_TRUE(mensagens.first().startsWith(QStringLiteral("Não há impressora instalada neste computador.")));
        EXPECT_TRUE(NaImpressora.isEmpty());
        EXPECT_TRUE(Visualizados.isEmpty());
    }
}

TEST_F(EntregaDANFCe, ImpressoraEscolhidaOuPDFQuandoElaNaoRecebe)
{
    const int id = Autorizada();
    struct TCaso {
        const char* nome;
        int saida;
        const char* termica;
        bool recusa;
        const char* sistema;
        bool naTermica, noSistema;
        QString motivo; // vazio e sem impressora: PDF escolhido
    };
    const TCaso casos[] = {
        {"térmica", 0, "tcp://10.0.0.9", false, "", true, false, QString()},
        {"térmica desligada", 0, "CAIXA1", true, "Balcao", false, false,
         QStringLiteral("A impressora \"CAIXA1\" não recebeu o DANFCe.\r\nimpressora desligada")},
        {"sistema", 1, "CAIXA1", false, "Balcao", false, true, QString()},
        {"sistema sem impressora", 1, "CAIXA1", false, "", false, false,
         QStringLiteral("O sistema não tem uma impressora padrão pronta para imprimir.")},
        {"visualizar", 2, "CAIXA1", false, "Balcao", false, false, QString()},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        Config->SetDANFCeSaida(c.saida);
        Config->SetTermicaImpressora(QString::fromUtf8(c.termica));
        TermicaRecusa = c.recusa;
        ImpressoraDoSistema = QString::fromUtf8(c.sistema);
        BytesTermica.clear();
        NaImpressora.clear();
        Visualizados.clear();
        QFile::remove(ArquivoDANFCe(id));
        dialogos.Limpa();
        QString msg;
        ASSERT_TRUE(dox->ImprimeNF(id, 0, msg)) << msg.toStdString();
        const bool pdf = !c.naTermica && !c.noSistema;
        EXPECT_EQ(QFile::exists(ArquivoDANFCe(id)), pdf);
        EXPECT_EQ(Visualizados.size(), pdf ? 1 : 0);
        EXPECT_EQ(dialogos.Mensagens(), pdf ? QStringList{MensagemPDF(id, c.motivo)} : QStringList());
        // A térmica recebe o DANFCe em pontos: zera, imagem GS v 0, corte.
        EXPECT_EQ(!BytesTermica.isEmpty(), c.naTermica);
        if (c.naTermica) {
            EXPECT_TRUE(BytesTermica.startsWith(QByteArray("\x1B@\x1Dv0", 5))) << BytesTermica.left(12).toHex().toStdString();
            EXPECT_TRUE(BytesTermica.endsWith(QByteArray("\x1DV\0", 3)));
        }
        EXPECT_EQ(NaImpressora, c.noSistema ? QStringList{QString::fromUtf8(c.sistema)} : QStringList());
    }
}

}  // namespace entrega_danf_ce_test
