// Cada nota é da estação que a fez, do começo ao desfecho: a partida de outro
// caixa não toma a nota que o caixa dono ainda está vendendo (nem a consulta,
// nem imprime o DANFCe dela), retoma a de outra estação só quando a posse dela
// venceu pelo prazo, e nunca imprime o documento de um consumidor que está em
// outro caixa. O Transmitir recusado porque outra operação tem a nota não
// deixa marca de DANFCe a entregar.
//
// O teste de duas estações roda este mesmo executável como o segundo caixa
// (só o teste "Estacao", que lê o banco e a autorizadora pelo ambiente), numa
// pasta do programa própria (outra instalação: outra identidade de estação,
// registrada na partida dele), enquanto o caixa dono lê a pergunta da
// substituta.
#include "tests/bridge/PonteApoio.h"
#include "tests/bridge/SefazFalsa.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/ServidorFirebird.h"
#include "tests/support/TempoTeste.h"

#include "bridge/QuorDoxNF.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "data/QuorEstacao.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_envio.h"
#include "platform/ArquivoIni.h"
#include "platform/IdentidadeMaquina.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

namespace dona_da_nota_test {

using namespace SefazFalsa;

namespace {


TRespostaHttps Calada()
{
    TRespostaHttps r;
    r.Segurar = true;
    return r;
}

// As chaves dos DANFCe gravados em PDF nesta pasta do programa.
int DANFCesImpressos()
{
    const QDir pdfs(QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe")));
    return int(pdfs.entryList({QStringLiteral("*-nfe.pdf")}, QDir::Files).size());
}

QString PastaMarcas()
{
    return QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe/a-entregar"));
}

int MarcasDANFCe()
{
    return int(QDir(PastaMarcas()).entryList(QDir::Files).size());
}

// O apresentador dos diálogos roteirizados, com uma ação antes de cada
// pergunta de Sim padrão (o teste age enquanto o operador lê a pergunta).
class TPerguntaComAcao final : public IApresentadorDialogos {
public:
    TPerguntaComAcao(std::shared_ptr<IApresentadorDialogos> roteiro, std::function<void(const QString&)> antes)
        : m_r(std::move(roteiro)), m_antes(std::move(antes))
    {
    }
    void Mensagem(TTipoDialogo tipo, const QString& legenda, const QString& titulo, const QString& texto) override
    {
        m_r->Mensagem(tipo, legenda, titulo, texto);
    }
    bool Confirma(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        return m_r->Confirma(legenda, titulo, texto);
    }
    bool ConfirmaSim(const QString& legenda, const QString& titulo, const QString& texto) override
    {
        m_antes(texto);
        return m_r->ConfirmaSim(legenda, titulo, texto);
    }
    int ConfirmaOpcoes(const QString& legenda, const QString& titulo, const QString& texto, const QString& opcao1,
                       const QString& opcao2, int padrao) override
    {
        return m_r->ConfirmaOpcoes(legenda, titulo, texto, opcao1, opcao2, padrao);
    }
    bool InputData(const QString& titulo, QDate& data) override { return m_r->InputData(titulo, data); }
    bool InputTexto(const QString& titulo, QString& texto, bool obrigatorio, bool minusculo, bool senha) override
    {
        return m_r->InputTexto(titulo, texto, obrigatorio, minusculo, senha);
    }
    bool InputMemo(const QString& titulo, QString& texto, int minimo, int maximo) override
    {
        return m_r->InputMemo(titulo, texto, minimo, maximo);
    }
    bool InputValor(const QString& titulo, Currency& valor, int decimais) override
    {
        return m_r->InputValor(titulo, valor, decimais);
    }
    bool InputDoc(const QString& titulo, QString& documento, bool obrigatorio, bool somenteCPF) override
    {
        return m_r->InputDoc(titulo, documento, obrigatorio, somenteCPF);
    }
    bool AbreArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override
    {
        return m_r->AbreArquivo(titulo, filtro, arquivo);
    }
    bool SalvaArquivo(const QString& titulo, const QString& filtro, QString& arquivo) override
    {
        return m_r->SalvaArquivo(titulo, filtro, arquivo);
    }
    bool SelecionaArquivos(const QString& titulo, const QString& filtro, const QString& pastaInicial,
                           QStringList& arquivos) override
    {
        return m_r->SelecionaArquivos(titulo, filtro, pastaInicial, arquivos);
    }
    bool SelecionaPasta(const QString& titulo, const QString& pastaInicial, QString& pasta) override
    {
        return m_r->SelecionaPasta(titulo, pastaInicial, pasta);
    }
    void Calculadora(const QString& titulo, IEventosCalculadora& eventos) override
    {
        m_r->Calculadora(titulo, eventos);
    }
    void AbreLink(const QString& endereco) override { m_r->AbreLink(endereco); }

private:
    std::shared_ptr<IApresentadorDialogos> m_r;
    std::function<void(const QString&)> m_antes;
};

// O caixa: a empresa, o produto, o caixa aberto e a autorizadora do teste.
void PreparaCaixa(const QString& endereco, const QString& pastaXML)
{
    Config->SetUsuarioID(1);
    Config->LembraNFNumero(65, 1);
    NFeDeTesteNasConfiguracoes(pastaXML);
    EmpresaTesteNasConfiguracoes();
    Config->SetNFSerie65(1);
    Config->SetDANFCeSaida(2);
    Config->SetNFCePrazoBalcao(IConfigFiscal::PrazoBalcaoMinimo * FatorTempoTeste());
    DefinePreparoComponente([endereco](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    });
    DefineEspera([](int) {});
    TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
    RegistraPonteNF();
}

void DesfazCaixa()
{
    DefinePonteNF(nullptr);
    TDFeReportFortes::VisualizadorImpressao = nullptr;
    DefinePreparoComponente(nullptr);
    DefineEspera(nullptr);
}

void DadosDaLoja(const TBancoTeste& banco)
{
    banco.Executa(QStringLiteral(
        "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
        "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'VENDA', '5102', 0, 102, 0, 49, 49, 99, -1, -1, '')"));
    banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, "
                                 "UCOM, QTRIB, VENDA, ATIVO) VALUES (500, 1, 1, 900, 'P500', 'CAFE MOIDO', "
                                 "'09012100', 'UN', 1, 10, TRUE)"));
    banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
    banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (2, 1, 2, TRUE)"));
}

// Venda de 10,00 ao consumidor no caixa 1, paga em dinheiro.
int VendaAoConsumidor(const TBancoTeste& banco, int venda)
{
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

class DonaDaNota : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

} // namespace

// O segundo caixa (outra instalação, no mesmo servidor): abre o programa (a
// retomada da partida) e o operador aperta Transmitir na nota do outro caixa.
// Escreve o que fez numa linha "dona_estacao <DANFCe impressos> <marcas>".
TEST_F(DonaDaNota, Estacao)
{
    if (!TOutraEstacao::ConectaBancoComoFilho())
        GTEST_SKIP() << "só roda como o segundo caixa do teste da nota dona";
    {
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), TOutraEstacao::Variavel("CHAVE_CIFRA"));
        ini.Salva();
    }
    IniciaConfig();
    Config->CarregaConfig();
    PreparaCaixa(TOutraEstacao::Variavel("SEFAZ"), pasta.Arquivo(QStringLiteral("XMLs")));
    Config->SetNFCertificadoA1(TOutraEstacao::Variavel("PFX"));
    Config->SetNFSenhaCert(TOutraEstacao::Variavel("SENHA_PFX"));
    ASSERT_NE(IdDaEstacao(), QSysInfo::machineHostName());
    // A partida registra a estação desta pasta, como a do programa.
    {
        TQuorDB db;
        RegistraEstacao(db);
    }
    std::printf("dona_id %s\n", qPrintable(IdDaEstacao()));

    RetomaVendasInterrompidasNFCe(2);
    NovoNFController()->Transmite(TOutraEstacao::Inteiro("NF"));
    NovoNFController()->Consulta(TOutraEstacao::Inteiro("NF"));

    for (const QString& m : dialogos.Mensagens())
        std::printf("dona_dialogo %s\n", QString(m).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8().constData());
    std::printf("dona_estacao %d %d\n", DANFCesImpressos(), MarcasDANFCe());
    std::fflush(stdout);

    DesfazCaixa();
    TOutraEstacao::Desconecta();
}

// O caixa 1 envia a NFC-e da venda, a SEFAZ não responde no prazo, e o
// operador lê "Emitir a venda em CONTINGÊNCIA OFFLINE com o PRÓXIMO número?".
// Nesse instante o caixa 2 abre o programa e o operador dele aperta
// Transmitir e Consultar na nota: a nota segue com o caixa 1 (ninguém a
// consulta, nada é gravado nela, impresso nem marcado no caixa 2, e a recusa
// diz com que estação ela está); o caixa 1 responde, a substituta sai, e o
// DANFCe da venda é um só, no caixa 1.
TEST_F(DonaDaNota, PartidaDeOutroCaixaNaoTomaANotaNoMeioDaVenda)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    QString motivo;
    TServidorFirebird* servidor = ServidorFirebirdDosTestes(motivo);
    ASSERT_NE(servidor, nullptr) << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                                 << " (rode scripts/install-deps.sh)";
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
    TServidorHttpsFalso::TOpcoes opcoes;
    opcoes.Simultaneas = true; // o pedido calado não segura os outros
    TAutorizadora sefaz(opcoes);
    ASSERT_TRUE(sefaz.servidor.Ok()) << sefaz.servidor.Erro().toStdString();
    // A autorizadora guarda a nota e não responde no prazo do caixa; depois,
    // a consulta diria que ela está autorizada.
    QMap<QString, QString> guardadas;
    bool calada = true;
    sefaz.envios = {[&] {
        guardadas[sefaz.chave] = sefaz.digest;
        return Calada();
    }};
    sefaz.consultaPorChave = [&](const QString& chave) {
        if (calada) return Calada();
        return Soap(RetConsSit(chave, guardadas.contains(chave) ? 100 : 217, guardadas.value(chave)));
    };

    TBancoTeste banco(*servidor, true);
    IniciaConfig();
    PreparaCaixa(sefaz.servidor.Endereco(), pasta.Arquivo(QStringLiteral("XMLs")));
    DadosDaLoja(banco);
    {
        TQuorDB db;
        RegistraEstacao(db);
    }
    const QString chaveCifra = TArquivoIni(TConfig::CaminhoArquivo())
                                   .LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
    ASSERT_FALSE(chaveCifra.isEmpty());
    const int venda = VendaAoConsumidor(banco, 1);

    // Enquanto o caixa 1 lê a pergunta da substituta: o caixa 2 inteiro.
    QString saida;
    int exitCode = -1;
    int situacaoNaPergunta = -1, requisicoesNoCaixa2 = -1;
    int primeira = 0;
    auto caixa2 = [&](const QString& texto) {
        if (!texto.contains(QStringLiteral("PRÓXIMO número"))) return;
        primeira = int(banco.Inteiro(QStringLiteral("SELECT ID FROM NF WHERE ID_VENDA = %1").arg(venda)));
        situacaoNaPergunta = int(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(primeira)));
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            calada = false;
        }
        const int antes = sefaz.servidor.QuantidadeRequisicoes();
        TOutraEstacao estacao(*servidor, banco.Parametros().LocalBanco);
        estacao.Variavel(QStringLiteral("SEFAZ"), sefaz.servidor.Endereco());
        estacao.Variavel(QStringLiteral("PFX"), certs.PFXEmpresa);
        estacao.Variavel(QStringLiteral("SENHA_PFX"), certs.Senha);
        estacao.Variavel(QStringLiteral("NF"), primeira);
        estacao.Variavel(QStringLiteral("CHAVE_CIFRA"), chaveCifra);
        estacao.Inicia(QStringLiteral("DonaDaNota.Estacao"));
        QProcess& filho = estacao.Processo();
        // O limite cobre a partida do processo e uma consulta que não devia haver.
        if (!filho.waitForFinished(180000)) filho.kill();
        filho.waitForFinished(30000);
        saida = QString::fromUtf8(filho.readAll());
        exitCode = filho.exitCode();
        requisicoesNoCaixa2 = sefaz.servidor.QuantidadeRequisicoes() - antes;
    };
    auto roteiro = DefineApresentador(nullptr);
    DefineApresentador(std::make_shared<TPerguntaComAcao>(roteiro, caixa2));
    dialogos.RespondeDoc(QString());
    dialogos.RespondeConfirma(true);
    const bool emitida = NovoNFController()->EmiteDaVenda(venda, 65, QString());
    DefineApresentador(roteiro);
    EXPECT_TRUE(emitida) << ::testing::PrintToString(dialogos.Dialogos());
    ASSERT_GT(primeira, 0) << "a pergunta da substituta não veio: " << ::testing::PrintToString(dialogos.Dialogos());

    // No caixa 2: outra instalação (a pasta dele), nada consultado nem
    // enviado, nenhum DANFCe, nenhuma marca.
    EXPECT_EQ(exitCode, 0) << saida.toStdString();
    const QRegularExpression idDoCaixa2(QStringLiteral("dona_id (\\S+)"));
    const QString caixa2Id = idDoCaixa2.match(saida).captured(1);
    EXPECT_FALSE(caixa2Id.isEmpty()) << saida.toStdString();
    EXPECT_NE(caixa2Id, IdDaEstacao());
    EXPECT_EQ(situacaoNaPergunta, 1) << "a posse da venda saiu antes da resposta do operador";
    EXPECT_EQ(requisicoesNoCaixa2, 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("dona_estacao 0 0"))) << saida.toStdString();
    EXPECT_EQ(saida.count(QStringLiteral("A nota nº %1 está com a estação %2 desde")
                              .arg(banco.Inteiro(QStringLiteral("SELECT NNF FROM NF WHERE ID = %1").arg(primeira)))
                              .arg(QSysInfo::machineHostName())),
              2)
        << saida.toStdString();

    // No caixa 1: a venda saiu na substituta, o DANFCe é um só e a primeira
    // ficou livre para a resolução, sem marca.
    const int valida = int(banco.Inteiro(QStringLiteral("SELECT ID FROM NF WHERE ID_VENDA = %1").arg(venda)));
    EXPECT_NE(valida, primeira);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT ID_NF_SUBSTITUTA FROM NF_SUBSTITUICOES WHERE ID_NF = %1").arg(primeira)),
              valida);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(primeira)), 3);
    EXPECT_EQ(DANFCesImpressos(), 1);

    DesfazCaixa();
    Config.reset();
    LiberaConexoesBanco();
}

namespace {

// A retomada e o Transmitir numa estação só, com a autorizadora do teste e as
// notas de outra estação gravadas como ela as deixaria.
class DonaDaNotaNumaEstacao : public TestePonteComSefaz {
protected:
    void SetUp() override
    {
        TestePonteComSefaz::SetUp();
        Config->SetNFSerie65(1);
        Config->SetDANFCeSaida(2);
        TDFeReportFortes::VisualizadorImpressao = [](const TRelatorioPreparado&) {};
        RegistraPonteNF();
        sefaz.envios = {[this] {
            guardadas[sefaz.chave] = sefaz.digest;
            return TAutorizadora::Perdida()();
        }};
        sefaz.consultaPorChave = [this](const QString& chave) {
            if (calada) return TAutorizadora::Perdida()();
            return Soap(RetConsSit(chave, guardadas.contains(chave) ? 100 : 217, guardadas.value(chave)));
        };
    }
    void TearDown() override
    {
        DefinePonteNF(nullptr);
        TDFeReportFortes::VisualizadorImpressao = nullptr;
        TestePonteComSefaz::TearDown();
    }

    // Uma NFC-e enviada sem desfecho (a resposta e a consulta perdidas),
    // feita pela estação dada, com a última tentativa há tantos segundos.
    int EnviadaSemDesfecho(const QString& estacao, int segundos)
    {
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            calada = true;
        }
        const int id = NFCe();
        TRetornoNF r;
        EXPECT_FALSE(dox->TransmiteNF(id, r));
        EXPECT_TRUE(NFAguardandoConfirmacao(id)) << r.xMotivo.toStdString();
        banco.Executa(QStringLiteral("UPDATE NF SET ESTACAO = '%1' WHERE ID = %2").arg(estacao).arg(id));
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = DATEADD(-%1 SECOND TO CURRENT_TIMESTAMP), "
                                     "REGISTRO = DATEADD(-%1 SECOND TO CURRENT_TIMESTAMP) WHERE ID_NF = %2")
                          .arg(segundos)
                          .arg(id));
        std::lock_guard<std::mutex> g(sefaz.trava);
        calada = false;
        return id;
    }
    int Situacao(int id) { return int(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id))); }

    QMap<QString, QString> guardadas;
    bool calada = true;
};

} // namespace

// A partida retoma as notas enviadas sem desfecho desta estação e as de outra
// só com a posse vencida pelo prazo; o DANFCe sai só da nota desta estação.
TEST_F(DonaDaNotaNumaEstacao, PartidaRetomaAsDestaEstacaoEAsDeOutraSoComAPosseVencida)
{
    struct TCaso {
        const char* nome;
        bool destaEstacao;
        int segundos;   // desde a última tentativa
        bool retomada;  // termina autorizada
        int impressos;  // DANFCe impressos nesta estação
    };
    const TCaso casos[] = {
        {"desta estação, agora há pouco", true, 5, true, 1},
        {"de outra estação, vendendo agora", false, 5, false, 0},
        {"de outra estação, posse vencida", false, PrazoPosseContingenciaSegundos + 60, true, 0},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = EnviadaSemDesfecho(c.destaEstacao ? IdDaEstacao() : QStringLiteral("OUTRO-CAIXA"), c.segundos);
        const int requisicoes = sefaz.servidor.QuantidadeRequisicoes();
        const int impressos = DANFCesImpressos();
        dialogos.Limpa();

        RetomaVendasInterrompidasNFCe(1);

        EXPECT_EQ(Situacao(id), c.retomada ? 2 : 3) << ::testing::PrintToString(dialogos.Dialogos());
        if (!c.retomada) { EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), requisicoes); }
        EXPECT_EQ(DANFCesImpressos() - impressos, c.impressos);
        EXPECT_FALSE(QFile::exists(QDir(PastaMarcas()).filePath(QString::number(id))));
    }
}

// O Transmitir da nota que outra operação tem agora (outro processo desta
// estação, ou outra estação) é recusado sem deixar marca de DANFCe a
// entregar; a marca que já havia (a entrega interrompida desta estação) fica.
TEST_F(DonaDaNotaNumaEstacao, TransmitirRecusadoNaoDeixaMarca)
{
    struct TCaso {
        const char* nome;
        bool destaEstacao;
        bool marcaDeAntes;
    };
    const TCaso casos[] = {
        {"desta estação, enviada por outro processo", true, false},
        {"de outra estação, enviando agora", false, false},
        {"desta estação, com a entrega interrompida antes", true, true},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = EnviadaSemDesfecho(c.destaEstacao ? IdDaEstacao() : QStringLiteral("OUTRO-CAIXA"), 0);
        // A posse viva de outro processo.
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP, POSSE = 'OUTRO-CAIXA/1' "
                                     "WHERE ID_NF = %1")
                          .arg(id));
        const QString marca = QDir(PastaMarcas()).filePath(QString::number(id));
        if (c.marcaDeAntes) {
            ASSERT_TRUE(QDir().mkpath(PastaMarcas()));
            QFile f(marca);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const int requisicoes = sefaz.servidor.QuantidadeRequisicoes();
        dialogos.Limpa();

        EXPECT_FALSE(NovoNFController()->Transmite(id));

        EXPECT_EQ(sefaz.servidor.QuantidadeRequisicoes(), requisicoes);
        EXPECT_EQ(Situacao(id), 1);
        EXPECT_EQ(QFile::exists(marca), c.marcaDeAntes);
        EXPECT_EQ(dialogos.Mensagens().size(), 1) << ::testing::PrintToString(dialogos.Dialogos());
    }
}

// A venda autorizada de pronto grava em quatro transações: o número, tirado
// do contador numa transação curta só dele, a nota da venda, o documento antes
// do envio e a resposta da SEFAZ; a marca do DANFCe a entregar sai pelo que a
// transação da resposta leu, sem outra.
TEST_F(DonaDaNotaNumaEstacao, VendaAutorizadaConfirmaQuatroTransacoes)
{
    sefaz.envios = {sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"))};
    banco.Executa(QStringLiteral(
        "INSERT INTO TRIB (ID, DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, ICMS_PORCENT, PIS_CST, COFINS_CST, IPI_CST, "
        "IBSCBS_CST, IS_CST, COMB_CPRODANP) VALUES (900, 'VENDA', '5102', 0, 102, 0, 49, 49, 99, -1, -1, '')"));
    banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, "
                                 "UCOM, QTRIB, VENDA, ATIVO) VALUES (500, 1, 1, 900, 'P500', 'CAFE MOIDO', "
                                 "'09012100', 'UN', 1, 10, TRUE)"));
    banco.Executa(QStringLiteral("INSERT INTO ABERTURAS_CAIXAS (ID, ID_USUARIO, PDV, ABERTO) VALUES (1, 1, 1, TRUE)"));
    // A primeira venda cria o contador dos números (uma vez só).
    dialogos.RespondeDoc(QString());
    EXPECT_TRUE(NovoNFController()->EmiteDaVenda(VendaAoConsumidor(banco, 1), 65, QString()));
    const int venda = VendaAoConsumidor(banco, 2);
    dialogos.RespondeDoc(QString());
    const quint64 antes = TransacoesConfirmadas();
    EXPECT_TRUE(NovoNFController()->EmiteDaVenda(venda, 65, QString())) << ::testing::PrintToString(dialogos.Dialogos());
    EXPECT_EQ(TransacoesConfirmadas() - antes, 4u);
    const int id = int(banco.Inteiro(QStringLiteral("SELECT ID FROM NF WHERE ID_VENDA = %1").arg(venda)));
    EXPECT_EQ(Situacao(id), 2);
    EXPECT_EQ(DANFCesImpressos(), 2);
    EXPECT_EQ(MarcasDANFCe(), 0);
}

} // namespace dona_da_nota_test

namespace dona_da_nota_test {

namespace {

// Um processo que existiu e já terminou: a posse gravada com ele (e com a
// conexão 0, que o servidor nunca lista) é de um processo parado.
qint64 ProcessoParado()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    EXPECT_TRUE(p.waitForStarted());
    const qint64 pid = p.processId();
    EXPECT_TRUE(p.waitForFinished());
    return pid;
}

void PoeMarca(int id, const QByteArray& texto)
{
    ASSERT_TRUE(QDir().mkpath(PastaMarcas()));
    QFile f(QDir(PastaMarcas()).filePath(QString::number(id)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

struct TSemFonteSubstituta {
    ~TSemFonteSubstituta() { SubstituiFonteDaMaquina(std::nullopt); }
};

} // namespace

// O caixa envia a NFC-e da venda e o programa para no meio (fechado à
// força), com o DANFCe ainda por entregar. A placa de rede do computador é
// trocada, e uma VPN aparece. Na partida seguinte o caixa é a mesma estação:
// retoma a nota na hora (sem esperar o prazo da posse), a SEFAZ a tem, e o
// DANFCe sai ali, para o consumidor que comprou ali. O mesmo com a nota que
// esta pasta fez com outra identidade (a de antes da atualização do
// programa): a marca da pasta diz que a venda é deste caixa.
TEST_F(DonaDaNotaNumaEstacao, PartidaDepoisDaTrocaDaPlacaEntregaOProprioDANFCe)
{
    const TSemFonteSubstituta semSubstituta;
    const TPlacaDeRede placa{QStringLiteral("eth0"), QStringLiteral("02:00:00:00:00:01")};
    struct TCaso {
        const char* nome;
        const char* identidade; // a que fez a nota e tomou a posse (nullptr: a desta estação)
        QByteArray marca;       // o que a marca diz além do ID
    };
    const TCaso casos[] = {
        {"a identidade desta estação", nullptr, QByteArray()},
        {"a identidade de antes, nesta pasta e neste computador", "IDENTIDADE-ANTIGA",
         "MAQUINA=maquina-caixa\nREDE=02:00:00:00:00:01\n"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        SubstituiFonteDaMaquina(TFonteMaquina{QStringLiteral("maquina-caixa"), {placa}});
        const QString estacao = IdDaEstacao();
        const QString dona = c.identidade ? QString::fromLatin1(c.identidade) : estacao;
        const int id = EnviadaSemDesfecho(dona, 5);
        banco.Executa(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = %1").arg(id));
        banco.Executa(QStringLiteral("UPDATE NF_ENVIOS SET TENTATIVA = CURRENT_TIMESTAMP, POSSE = '%1/%2@0' WHERE ID_NF = %3")
                          .arg(dona)
                          .arg(ProcessoParado())
                          .arg(id));
        PoeMarca(id, QByteArray::number(id) + "\n" + c.marca);
        const int impressos = DANFCesImpressos();
        dialogos.Limpa();

        SubstituiFonteDaMaquina(TFonteMaquina{QStringLiteral("maquina-caixa"),
                                              {{QStringLiteral("eth0"), QStringLiteral("02:00:00:00:00:0a")},
                                               {QStringLiteral("tun0"), QString(), TTipoPlaca::VPN}}});
        RetomaVendasInterrompidasNFCe(1);

        EXPECT_EQ(IdDaEstacao(), estacao);
        EXPECT_EQ(Situacao(id), 2) << ::testing::PrintToString(dialogos.Dialogos());
        EXPECT_EQ(DANFCesImpressos() - impressos, 1);
        EXPECT_FALSE(QFile::exists(QDir(PastaMarcas()).filePath(QString::number(id))));
    }
}

// As marcas de DANFCe a entregar da pasta do programa são das vendas deste
// caixa, seja qual for a identidade que as deixou (uma versão anterior, a
// identidade de antes de uma troca de hardware): o DANFCe da nota autorizada
// é oferecido. Só a marca trazida de outro computador com a pasta copiada não
// é deste caixa. Para cada marca a partida diz o que fez com ela.
TEST_F(DonaDaNotaNumaEstacao, MarcasDaPastaSaoDesteCaixaSejaQualForAIdentidade)
{
    const TSemFonteSubstituta semSubstituta;
    SubstituiFonteDaMaquina(TFonteMaquina{QStringLiteral("maquina-caixa"), {{QStringLiteral("eth0"), QStringLiteral("02:00:00:00:00:01")}}});
    struct TCaso {
        const char* nome;
        const char* dona;     // NF.ESTACAO
        QByteArray marca;     // o que a marca diz (além do ID)
        int impressos;
        const char* dito;     // trecho do que a partida diz
    };
    const TCaso casos[] = {
        {"marca de uma versão anterior, outra identidade", "IDENTIDADE-ANTIGA", QByteArray(), 1, "NÃO chegou a sair"},
        {"marca deste computador, outra identidade", "IDENTIDADE-ANTIGA", "MAQUINA=maquina-caixa\nREDE=02:00:00:00:00:99\n",
         1, "NÃO chegou a sair"},
        {"marca trazida de outro computador", "OUTRO-COMPUTADOR", "MAQUINA=outra-maquina\nREDE=02:00:00:00:00:02\n", 0,
         "outro computador"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A nota autorizada (a consulta da chave a achou na SEFAZ).
        const int id = EnviadaSemDesfecho(IdDaEstacao(), 5);
        RetomaNFsInterrompidas();
        ASSERT_EQ(Situacao(id), 2) << ::testing::PrintToString(dialogos.Dialogos());
        // O PDF daquela impressão sai: o DANFCe desta partida é contado de novo.
        const QDir pdfs(QDir(PastaPrograma()).filePath(QStringLiteral("Documentos/DANFCe")));
        for (const QString& pdf : pdfs.entryList({QStringLiteral("*-nfe.pdf")}, QDir::Files)) QFile::remove(pdfs.filePath(pdf));
        banco.Executa(QStringLiteral("UPDATE NF SET ESTACAO = '%1' WHERE ID = %2").arg(QString::fromLatin1(c.dona)).arg(id));
        PoeMarca(id, QByteArray::number(id) + "\n" + c.marca);
        const int impressos = DANFCesImpressos();
        dialogos.Limpa();
        if (c.impressos > 0) dialogos.RespondeConfirma(true);

        RetomaVendasInterrompidasNFCe(1);

        EXPECT_EQ(DANFCesImpressos() - impressos, c.impressos);
        EXPECT_FALSE(QFile::exists(QDir(PastaMarcas()).filePath(QString::number(id))));
        ASSERT_FALSE(dialogos.Dialogos().isEmpty()) << "a marca saiu sem uma palavra";
        EXPECT_TRUE(dialogos.Dialogos().front().Texto.contains(QString::fromUtf8(c.dito)))
            << ::testing::PrintToString(dialogos.Dialogos());
    }
}

// O Transmitir aqui de uma nota de outro caixa (a posse dele vencida) que
// sai autorizada: o DANFCe não é impresso aqui, e o aviso diz de que estação
// a nota é e como imprimi-lo aqui, sem dizer que o outro caixa o entrega
// (esta estação não sabe se ele ainda tem a marca da entrega).
TEST_F(DonaDaNotaNumaEstacao, TransmitirDaNotaDeOutraEstacaoDizSoOQueESabido)
{
    banco.Executa(QStringLiteral("INSERT INTO ESTACOES (ID, NOME) VALUES ('OUTRO-CAIXA', 'CAIXA-DOIS')"));
    const int id = EnviadaSemDesfecho(QStringLiteral("OUTRO-CAIXA"), PrazoPosseContingenciaSegundos + 60);
    const int impressos = DANFCesImpressos();
    dialogos.Limpa();

    EXPECT_TRUE(NovoNFController()->Transmite(id));

    EXPECT_EQ(Situacao(id), 2);
    EXPECT_EQ(DANFCesImpressos() - impressos, 0);
    ASSERT_EQ(dialogos.Mensagens().size(), 1) << ::testing::PrintToString(dialogos.Dialogos());
    const QString dito = dialogos.Mensagens().front();
    EXPECT_TRUE(dito.contains(QStringLiteral("CAIXA-DOIS"))) << dito.toStdString();
    EXPECT_TRUE(dito.contains(QStringLiteral("Imprimir"))) << dito.toStdString();
    EXPECT_FALSE(dito.contains(QStringLiteral("entrega"))) << dito.toStdString();
}

} // namespace dona_da_nota_test
