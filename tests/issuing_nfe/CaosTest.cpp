// O caminho de uma venda sob carga e falhas: várias estações (processos) num
// servidor Firebird de verdade, cada uma com o seu terminal e o seu caixa
// aberto, fazendo vendas com NFC-e pelos controladores do programa (carrinho,
// fechamento da venda, NF da venda, transmissão pela ponte) contra uma só
// autorizadora falsa que atrasa, para (108, 109), perde respostas (também as
// da consulta), responde HTTP 500 depois de guardar a nota e fica calada até o
// tempo esgotar.
//
// No fim, depois de consultar cada NFC-e pendente (como o usuário faria),
// confere e imprime: vendas feitas e gravadas, números usados (sem repetição,
// e todo número da série usado uma vez ou inutilizado), o que a autorizadora guarda contra o que o banco diz que
// está autorizado, notas enviadas duas vezes e carrinhos que sobraram.
//
// Cada estação fecha as vendas pelo mesmo caminho da tela de fechamento
// (FechaVendaComNF: a venda, a NFC-e dela e o DANFCe). Outras rodadas, com
// seis estações (com e sem falhas na autorizadora) e com quatro estações
// emitindo juntas a primeira NFC-e de um banco novo, conferem venda a venda o
// que cada estação ouviu como fechado: gravado com os itens e os pagamentos,
// nenhuma linha de carrinho cobrada duas vezes, o caixa de cada estação com o
// que ela recebeu, um documento vivo por venda e nenhum número repetido.
//
// O teste pai roda este mesmo executável como estação, só com o teste
// "Estacao" (que sem as variáveis de ambiente não faz nada). Contagem pequena
// na bateria de testes (2 x 30); BALVEX_CAOS_COMPLETO=1 roda 4 estações x 250 vendas.
// BALVEX_CAOS_SEMENTE escolhe a semente das falhas.
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "bridge/QuorDox.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "fiscal/engine/DoxDFe.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "fiscal/printouts/DFeReportFortes.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "masterdata/dbo.vendedor.h"
#include "platform/ArquivoIni.h"
#include "platform/RelatorioBandas.h"
#include "masterdata/model.produto.h"
#include "pos/controller.venda.h"
#include "pos/dbo.caixa_item.h"
#include "pos/model.abertura_caixa.h"
#include "pos/model.caixa_item.h"
#include "tests/fiscal_nfe/NFeComponenteApoio.h"
#include "tests/bridge/PonteApoio.h"
#include "tests/issuing_nfe/AutorizadoraCaos.h"
#include "tests/support/OutraEstacao.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/ServidorFirebird.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace caos_test {

namespace {

// A semente escolhida por quem roda a prova (vai para as estações como SEMENTE).
const char* const VarSemente = "BALVEX_CAOS_SEMENTE";
// O que vai para cada estação (TOutraEstacao): ESTACAO, VENDAS, SEFAZ, CA,
// PFX, SENHA_PFX, TEMPO_MS, SEMENTE, CHAVE_CIFRA e os arquivos:
// LARGADA: com ele, a estação abre o caixa, avisa que está pronta (o mesmo
// nome com ".pronta<estação>") e só começa a vender quando ele existe.
// SOLTA: o pai o cria quando solta o contador de notas que segurava; com ele,
// a estação, depois das vendas, faz o que a próxima partida faria (a
// retomada das vendas que ficaram sem NFC-e), respondendo "sim".

constexpr int Produtos = 5;
constexpr int PrimeiroProduto = 501;

QString Env(const char* nome)
{
    return TOutraEstacao::Variavel(nome);
}

// O operador de caixa com pressa: lê as mensagens, não dá CPF na nota e diz
// "não" a toda pergunta.
class TOperadorApressado final : public TApresentadorSemResposta {
public:
    QStringList Mensagens;
    // A resposta a toda pergunta (o apressado diz "não").
    bool Sim = false;

    void Mensagem(TTipoDialogo tipo, const QString&, const QString& titulo, const QString& texto) override
    {
        Mensagens << NomeTipoDialogo(tipo) + QStringLiteral(" [") + titulo + QStringLiteral("] ") +
                         QString(texto).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QString());
    }
    bool Confirma(const QString&, const QString& titulo, const QString&) override
    {
        Mensagens << QStringLiteral("Confirma [") + titulo + (Sim ? QStringLiteral("] sim") : QStringLiteral("] não"));
        return Sim;
    }
};

// Todo componente fiscal montado pela ponte fala com a autorizadora falsa,
// com o tempo de espera curto do teste.
void ApontaParaAutorizadora(const QString& endereco, const QString& ca, int tempoMs)
{
    DefinePreparoComponente([endereco, ca, tempoMs](TDoxDFe& c) {
        c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
        c.Configuracoes().WebServices().SetArquivoCA(ca);
        c.Configuracoes().WebServices().SetTimeOut(tempoMs);
    });
}

int Inteiro(TQuorDB& db, const QString& sql)
{
    db.OpenSQL(sql);
    const int v = db.Query.Eof() ? 0 : db.Query.Fields(0).AsInteger();
    db.Query.Close();
    return v;
}

QString DigestDoXML(const QString& xml)
{
    return QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(xml).captured(1).trimmed();
}

class Caos : public TesteComDialogos {
protected:
    static void TearDownTestSuite() { ParaServidorFirebirdDosTestes(); }
};

// Uma estação: abre o seu caixa, faz as suas vendas com NFC-e e imprime o que
// conseguiu; o teste pai confere no banco.
TEST_F(Caos, Estacao)
{
    if (!TOutraEstacao::ConectaBancoComoFilho()) GTEST_SKIP() << "só roda como estação da prova de carga";
    const int estacao = TOutraEstacao::Inteiro("ESTACAO");
    const int vendas = TOutraEstacao::Inteiro("VENDAS");
    auto operador = std::make_shared<TOperadorApressado>();
    auto anterior = DefineApresentador(operador);
    {
        // A "Chave Cifra" da máquina que gravou as configurações fiscais,
        // copiada para o Config.ini da estação (os segredos vão cifrados).
        TArquivoIni ini(TConfig::CaminhoArquivo());
        ini.GravaTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"), Env("CHAVE_CIFRA"));
        ini.Salva();
    }
    IniciaConfig();
    Config->CarregaConfig();
    Config->SetTerminal(estacao);
    Config->SetUsuarioID(1);
    Config->SetNFCertificadoA1(Env("PFX"));
    // A senha do certificado vem do teste pai: a guardada no banco é cifrada
    // para a máquina que a gravou.
    Config->SetNFSenhaCert(Env("SENHA_PFX"));
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30"));
    Config->SetNFLocalArquivos(pasta.Arquivo(QStringLiteral("XMLs")));
    ApontaParaAutorizadora(Env("SEFAZ"), Env("CA"), TOutraEstacao::Inteiro("TEMPO_MS"));
    // A espera de 7 s entre as tentativas encolhe (a conta das esperas fica).
    int esperas = 0;
    DefineEspera([&esperas](int ms) {
        ++esperas;
        QThread::msleep(ulong(ms / 70));
    });
    // O DANFCe vai para a pré-visualização em vez da impressora.
    int impressos = 0;
    TDFeReportFortes::VisualizadorImpressao = [&impressos](const TRelatorioPreparado&) { ++impressos; };
    RegistraPonteNF();

    int idCaixa = 0;
    ASSERT_TRUE(NovoAberturaCaixaModel()->Abrir(estacao, Currency(100), idCaixa)) << operador->Mensagens.join(QLatin1Char('\n')).toStdString();
    int tipoVenda = 0;
    {
        TQuorDB db;
        tipoVenda = Inteiro(db, QStringLiteral("SELECT MIN(ID) FROM TIPOS_VENDA"));
    }
    auto vendedor = NovoVendedor();
    vendedor->SetID(1);

    std::printf("caos_caixa %d %d\n", estacao, idCaixa);
    const QString largada = Env("LARGADA");
    if (!largada.isEmpty()) {
        QFile pronta(largada + QStringLiteral(".pronta%1").arg(estacao));
        ASSERT_TRUE(pronta.open(QIODevice::WriteOnly));
        pronta.close();
        // O pai cria a largada quando todas estão prontas; o limite só evita
        // uma estação parada para sempre se o pai morrer.
        QElapsedTimer espera;
        espera.start();
        while (!QFile::exists(largada)) {
            ASSERT_LT(espera.elapsed(), 120000) << "a largada não veio";
            QThread::msleep(2);
        }
    }

    std::mt19937 sorte(quint32(TOutraEstacao::Inteiro("SEMENTE") * 131 + estacao));
    int feitas = 0, autorizadas = 0, falhasItem = 0, falhasFechamento = 0;
    for (int v = 0; v < vendas; ++v) {
        const int itens = 1 + int(sorte() % 3);
        for (int i = 0; i < itens; ++i) {
            std::shared_ptr<IProduto> produto;
            NovoProdutoModel()->find(PrimeiroProduto + int(sorte() % Produtos), produto);
            auto item = NovoCaixaItem();
            item->SetProduto(produto);
            item->SetVendedor(vendedor);
            // Cada linha de carrinho com o seu nome: uma linha cobrada duas
            // vezes aparece em duas vendas (ou em duas notas).
            item->SetDESCR(QStringLiteral("E%1 V%2 I%3").arg(estacao).arg(v).arg(i));
            item->SetVALOR(produto->GetVENDA());
            item->SetQTD(Currency(1 + int(sorte() % 3)));
            try {
                if (!NovoCaixaItemModel()->DefinirModo(1).DefinirItem(item).salvar()) ++falhasItem;
            } catch (const std::exception& e) {
                ++falhasItem;
                operador->Mensagens << QStringLiteral("exceção no item: ") + TextoErro(e);
            }
        }
        const Currency total = NovoCaixaItemModel()->TotalPDV(estacao);
        int idVenda = 0;
        bool emitida = false;
        TNFDoFechamento nf;
        nf.Modelo = 65;
        nf.Controlador = NovoNFController();
        try {
            if (!FechaVendaComNF(*NovoVendaController(), 1, tipoVenda, {{1, 0, total, Currency(), QString()}}, {}, nf,
                                 idVenda, emitida)) {
                ++falhasFechamento;
                continue;
            }
        } catch (const std::exception& e) {
            operador->Mensagens << QStringLiteral("exceção na venda %1: ").arg(idVenda) + TextoErro(e);
            if (idVenda == 0) {
                ++falhasFechamento;
                continue;
            }
        }
        // O que o caixa ouviu: a venda fechada, com quantas linhas e o total.
        std::printf("caos_venda %d %d %lld %d\n", estacao, idVenda, static_cast<long long>(total.Bruto()), itens);
        ++feitas;
        if (emitida) ++autorizadas;
    }
    const QString solta = Env("SOLTA");
    if (!solta.isEmpty()) {
        // O contador volta a ficar livre quando o pai o solta; o limite só
        // evita uma estação parada para sempre se o pai morrer.
        QElapsedTimer espera;
        espera.start();
        while (!QFile::exists(solta)) {
            ASSERT_LT(espera.elapsed(), 120000) << "o contador não foi solto";
            QThread::msleep(20);
        }
        operador->Sim = true;
        RetomaVendasInterrompidasNFCe(estacao);
        operador->Sim = false;
    }
    int sobrou = 0;
    {
        TQuorDB db;
        sobrou = Inteiro(db, QStringLiteral("SELECT COUNT(*) FROM CAIXA_ITENS WHERE PDV = %1").arg(estacao));
    }

    // Mensagens com o texto cru de uma falha (do banco, ou a exceção que
    // escapou do fechamento) em vez do que o operador deve ler.
    int crus = 0;
    for (const QString& m : operador->Mensagens)
        for (const char* cru : {"deadlock", "GDS", "concurrent update", "exceção", "Erro Inesperado"})
            if (m.contains(QLatin1String(cru), Qt::CaseInsensitive)) {
                ++crus;
                break;
            }
    std::printf("caos_estacao %d vendas_feitas %d nfce_autorizadas %d falhas_item %d falhas_fechamento %d "
                "carrinho_sobrou %d esperas %d impressos %d mensagens %d textos_crus %d\n",
                estacao, feitas, autorizadas, falhasItem, falhasFechamento, sobrou, esperas, impressos,
                int(operador->Mensagens.size()), crus);
    // As mensagens diferentes que o operador viu (sem números), para o relatório.
    std::map<QString, int> tipos;
    // Os avisos pelo começo; um erro inteiro, para se saber a causa.
    for (const QString& m : operador->Mensagens) {
        const QString semNumeros = QString(m).replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("#"));
        tipos[m.startsWith(QLatin1String("Erro")) ? semNumeros.left(2000) : semNumeros.left(220)]++;
    }
    for (const auto& [m, n] : tipos) std::printf("caos_mensagem %d x %s\n", n, m.toUtf8().constData());
    std::fflush(stdout);

    TDFeReportFortes::VisualizadorImpressao = nullptr;
    DefineEspera(nullptr);
    DefinePreparoComponente(nullptr);
    DefinePonteNF(nullptr);
    DefineApresentador(anterior);
    TOutraEstacao::Desconecta();
    LiberaConexoesBanco();
}

// Números de uma linha "caos_estacao ..." (nome -> valor).
std::map<QString, int> LeLinhaEstacao(const QString& linha)
{
    std::map<QString, int> r;
    const QStringList p = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 2; i + 1 < p.size(); i += 2) r[p[i]] = p[i + 1].toInt();
    return r;
}

// Uma rodada de estações.
struct TRodada {
    int Estacoes = 2;
    int Vendas = 30;
    bool Falhas = true;
    // Sem a linha do contador: cada estação a cria na sua primeira NFC-e.
    bool ContadorNovo = false;
    // Todas as estações começam a vender juntas.
    bool Largada = false;
    int TempoMs = 1500;
    quint32 Semente = 45;
    int LimiteMs = 600000;
    // Da largada até este tempo, o pai segura a linha do contador da NFC-e
    // numa transação aberta (como um isql esquecido); depois a solta e as
    // estações retomam as vendas que ficaram sem nota. Exige a largada.
    int ContadorPresoMs = 0;
};

// Uma venda que uma estação ouviu como fechada.
struct TVendaOuvida {
    int Estacao = 0;
    int Venda = 0;
    qint64 Total = 0; // Currency::Bruto
    int Itens = 0;
};

// O banco no servidor com a empresa e os produtos, a autorizadora falsa e as
// estações, rodando juntas até o fim.
class TProvaCaos {
public:
    TServidorFirebird* servidor = nullptr;
    std::unique_ptr<TAutorizadoraCaos> sefaz;
    std::unique_ptr<TBancoTeste> banco;

    int feitas = 0, sobrouNaEstacao = 0, falhasItem = 0, falhasFechamento = 0, textosCrus = 0;
    std::vector<TVendaOuvida> ouvidas;
    QStringList mensagens; // as linhas "caos_mensagem" das estações
    std::map<int, int> caixas; // estação -> caixa aberto por ela
    qint64 msEstacoes = 0;

    // false (com a falha registrada) quando falta o servidor ou o apoio.
    bool Prepara(const TRodada& r, const QString& pastaLargada)
    {
        QString motivo;
        servidor = ServidorFirebirdDosTestes(motivo);
        if (!servidor) {
            ADD_FAILURE() << "Servidor Firebird de teste indisponível: " << motivo.toStdString()
                          << " (rode scripts/install-deps.sh)";
            return false;
        }
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        if (!certs.Ok()) {
            ADD_FAILURE() << certs.Erro().toStdString();
            return false;
        }
        sefaz = std::make_unique<TAutorizadoraCaos>(r.Semente, r.Falhas);
        if (!sefaz->Ok()) {
            ADD_FAILURE() << sefaz->Erro().toStdString();
            return false;
        }
        banco = std::make_unique<TBancoTeste>(*servidor, true);
        // A empresa (configurações de todas as máquinas) e os produtos.
        IniciaConfig();
        Config->SetUF(QStringLiteral("SP"));
        Config->SetNFTipoCert(0);
        Config->SetNFSenhaCert(certs.Senha);
        Config->SetNFAmbienteProducao(false);
        Config->SetNFContingencia(false);
        Config->SetNFIdCSC(QStringLiteral("000001"));
        Config->SetNFCSC(ApoioComponenteNFe::CSCTeste);
        EmpresaTesteNasConfiguracoes();
        if (r.ContadorNovo)
            banco->Executa(QStringLiteral("DELETE FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'"));
        else
            banco->Executa(
                QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') MATCHING (CAMPO)"));
        for (int p = 0; p < Produtos; ++p)
            banco->Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, UCOM, "
                                          "QTRIB, VENDA, CUSTO, ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (%1, 1, 1, 1, '%1', "
                                          "'PRODUTO %1', '22021000', 'UN', 1, %2, 0, 1000000, 0, TRUE, FALSE)")
                               .arg(PrimeiroProduto + p)
                               .arg(QStringLiteral("%1.%2").arg(3 + p).arg(p * 17 % 100, 2, 10, QLatin1Char('0'))));
        chaveCifra = TArquivoIni(TConfig::CaminhoArquivo()).LeTexto(QStringLiteral("DADOS"), QStringLiteral("Chave Cifra"));
        Config.reset();
        LiberaConexoesBanco();
        largada = r.Largada ? pastaLargada + QStringLiteral("/largada") : QString();
        return true;
    }

    void Roda(const TRodada& r)
    {
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        QElapsedTimer relogio;
        relogio.start();
        std::vector<std::unique_ptr<TOutraEstacao>> estacoes;
        std::vector<QProcess*> filhos;
        for (int i = 1; i <= r.Estacoes; ++i) {
            auto e = std::make_unique<TOutraEstacao>(*servidor, banco->Parametros().LocalBanco);
            e->Variavel(QStringLiteral("ESTACAO"), i);
            e->Variavel(QStringLiteral("VENDAS"), r.Vendas);
            e->Variavel(QStringLiteral("SEFAZ"), sefaz->Endereco());
            e->Variavel(QStringLiteral("CA"), TServidorHttpsFalso::ArquivoCAServidor());
            e->Variavel(QStringLiteral("PFX"), certs.PFXEmpresa);
            e->Variavel(QStringLiteral("SENHA_PFX"), certs.Senha);
            e->Variavel(QStringLiteral("TEMPO_MS"), r.TempoMs);
            e->Variavel(QStringLiteral("SEMENTE"), QString::number(r.Semente));
            e->Variavel(QStringLiteral("CHAVE_CIFRA"), chaveCifra);
            if (!largada.isEmpty()) e->Variavel(QStringLiteral("LARGADA"), largada);
            if (r.ContadorPresoMs > 0) e->Variavel(QStringLiteral("SOLTA"), largada + QStringLiteral(".solta"));
            e->Inicia(QStringLiteral("Caos.Estacao"));
            filhos.push_back(&e->Processo());
            estacoes.push_back(std::move(e));
        }
        if (!largada.isEmpty()) {
            // Todas com o caixa aberto e o primeiro carrinho por montar: a largada.
            QElapsedTimer espera;
            espera.start();
            for (int i = 1; i <= r.Estacoes; ++i)
                while (!QFile::exists(largada + QStringLiteral(".pronta%1").arg(i)) && espera.elapsed() < r.LimiteMs) {
                    bool viva = false;
                    for (auto& p : filhos) viva = viva || p->state() != QProcess::NotRunning;
                    if (!viva) break;
                    QThread::msleep(2);
                }
            // O contador preso antes da largada, por outra conexão.
            std::unique_ptr<TQuorDB> prende;
            if (r.ContadorPresoMs > 0) {
                prende = std::make_unique<TQuorDB>(banco->Parametros());
                prende->Query.SetSQL(
                    QStringLiteral("UPDATE CONFIG SET VALOR = VALOR WHERE CAMPO = 'NF_NUMERO_65'"));
                prende->Query.ExecSQL();
            }
            QFile f(largada);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            if (prende) {
                // O tempo da prova: a linha fica presa além das duas esperas
                // do fechamento (a da venda e a da nota).
                QThread::msleep(ulong(r.ContadorPresoMs));
                prende->Conexao.Rollback();
                prende.reset();
                QFile s(largada + QStringLiteral(".solta"));
                EXPECT_TRUE(s.open(QIODevice::WriteOnly));
            }
        }
        for (auto& p : filhos) {
            if (!p->waitForFinished(r.LimiteMs)) {
                ADD_FAILURE() << "estação parada";
                p->kill();
                p->waitForFinished(10000);
            }
            const QString saida = QString::fromUtf8(p->readAll());
            EXPECT_EQ(p->exitCode(), 0) << saida.toStdString();
            for (const QString& linha : saida.split(QLatin1Char('\n'))) {
                if (linha.startsWith(QLatin1String("caos_estacao "))) {
                    const auto n = LeLinhaEstacao(linha);
                    feitas += n.at(QStringLiteral("vendas_feitas"));
                    sobrouNaEstacao += n.at(QStringLiteral("carrinho_sobrou"));
                    falhasItem += n.at(QStringLiteral("falhas_item"));
                    falhasFechamento += n.at(QStringLiteral("falhas_fechamento"));
                    textosCrus += n.count(QStringLiteral("textos_crus")) ? n.at(QStringLiteral("textos_crus")) : 0;
                    std::printf("%s\n", linha.toUtf8().constData());
                } else if (linha.startsWith(QLatin1String("caos_mensagem "))) {
                    mensagens << linha;
                    std::printf("%s\n", linha.toUtf8().constData());
                } else if (linha.startsWith(QLatin1String("caos_venda "))) {
                    const QStringList c = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    if (c.size() == 5) ouvidas.push_back({c[1].toInt(), c[2].toInt(), c[3].toLongLong(), c[4].toInt()});
                } else if (linha.startsWith(QLatin1String("caos_caixa "))) {
                    const QStringList c = linha.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    if (c.size() == 3) caixas[c[1].toInt()] = c[2].toInt();
                }
            }
        }
        msEstacoes = relogio.elapsed();
    }

    // O que cada estação ouviu contra o banco: a venda fechada está gravada
    // com as suas linhas e o seu pagamento, nenhuma linha de carrinho foi
    // cobrada duas vezes (em vendas ou em notas vivas), o caixa de cada
    // estação tem o que ela recebeu, cada venda tem um documento vivo e toda
    // NF é de uma venda gravada, e nenhum número se repete.
    void ConfereVendasOuvidas(const TRodada& r)
    {
        TBancoTeste& b = *banco;
        EXPECT_EQ(int(caixas.size()), r.Estacoes);
        int semItens = 0, semPagamento = 0;
        std::map<int, qint64> recebidoPorEstacao;
        for (const TVendaOuvida& v : ouvidas) {
            recebidoPorEstacao[v.Estacao] += v.Total;
            const int64_t itens = b.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDA_ITENS WHERE ID_VENDA = %1").arg(v.Venda));
            const int64_t pago = b.Inteiro(
                QStringLiteral("SELECT CAST(COALESCE(SUM(VALOR), 0) * 10000 AS BIGINT) FROM PAGAMENTOS WHERE ID_VENDA = %1 "
                               "AND ATIVO = TRUE AND ID_ABERTURA_CAIXA = %2")
                    .arg(v.Venda)
                    .arg(caixas[v.Estacao]));
            if (itens != v.Itens) ++semItens;
            if (pago != v.Total) ++semPagamento;
        }
        EXPECT_EQ(semItens, 0) << "venda dada como fechada sem as suas linhas no banco";
        EXPECT_EQ(semPagamento, 0) << "venda dada como fechada sem o seu pagamento no banco";
        EXPECT_EQ(b.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS")), int64_t(ouvidas.size()))
            << "vendas gravadas e vendas ouvidas como fechadas";
        EXPECT_EQ(b.Inteiro(QStringLiteral("SELECT COUNT(*) FROM (SELECT DESCR FROM VENDA_ITENS GROUP BY DESCR "
                                           "HAVING COUNT(*) > 1)")),
                  0)
            << "linha de carrinho cobrada em duas vendas";
        EXPECT_EQ(b.Inteiro(QStringLiteral("SELECT COUNT(*) FROM (SELECT I.XPROD FROM NF_ITENS I JOIN NF N ON N.ID = I.ID_NF "
                                           "WHERE N.MODELO = 65 AND N.ID_VENDA IS NOT NULL AND N.SITUACAO NOT IN (4, 6) "
                                           "GROUP BY I.XPROD HAVING COUNT(*) > 1)")),
                  0)
            << "linha de carrinho em duas notas vivas";
        for (const auto& [estacao, caixa] : caixas)
            EXPECT_EQ(b.Inteiro(QStringLiteral("SELECT CAST(COALESCE(SUM(VALOR - COALESCE(TROCO, 0)), 0) * 10000 AS BIGINT) "
                                               "FROM PAGAMENTOS WHERE ID_ABERTURA_CAIXA = %1 AND ATIVO = TRUE")
                                    .arg(caixa)),
                      recebidoPorEstacao[estacao])
                << "o caixa da estação " << estacao << " não bate com o que ela recebeu";
        EXPECT_EQ(b.Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS V WHERE (SELECT COUNT(*) FROM NF N WHERE "
                                           "N.ID_VENDA = V.ID AND N.SITUACAO NOT IN (4, 6)) <> 1")),
                  0)
            << "venda sem um (e só um) documento vivo";
        EXPECT_EQ(b.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF N WHERE N.ID_VENDA IS NOT NULL AND NOT EXISTS "
                                           "(SELECT 1 FROM VENDAS V WHERE V.ID = N.ID_VENDA)")),
                  0)
            << "NF de uma venda que não está gravada";
        EXPECT_EQ(b.Inteiro(QStringLiteral("SELECT COUNT(*) FROM (SELECT SERIE, NNF FROM NF WHERE MODELO = 65 "
                                           "GROUP BY SERIE, NNF HAVING COUNT(*) > 1)")),
                  0)
            << "número usado duas vezes";
        // Todo número que o contador deu está numa nota (usado, ou
        // inutilizado, que guarda o número).
        const int64_t contador =
            b.Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'"));
        EXPECT_EQ(b.Inteiro(QStringLiteral("SELECT COUNT(DISTINCT NNF) FROM NF WHERE MODELO = 65 AND NNF BETWEEN 1 AND %1")
                                .arg(contador - 1)),
                  contador - 1)
            << "número da série sem uso e sem inutilização";
        EXPECT_EQ(falhasFechamento, 0) << "venda que não fechou";
        EXPECT_EQ(feitas, r.Estacoes * r.Vendas);
    }

    // Fim da rodada: o servidor fica para o próximo teste.
    void Solta()
    {
        Config.reset();
        DefineParametrosConexao(std::nullopt);
        LiberaConexoesBanco();
    }

private:
    QString chaveCifra;
    QString largada;
};

TEST_F(Caos, SeisEstacoesSemFalhasGravamTodaVendaFechada)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    TRodada r;
    r.Estacoes = 6;
    r.Vendas = 10;
    r.Falhas = false;
    r.Largada = true;
    TProvaCaos prova;
    ASSERT_TRUE(prova.Prepara(r, pasta.Arquivo(QStringLiteral("largada"))));
    QDir().mkpath(pasta.Arquivo(QStringLiteral("largada")));
    prova.Roda(r);
    prova.ConfereVendasOuvidas(r);
    prova.Solta();
}

TEST_F(Caos, SeisEstacoesComFalhasGravamTodaVendaFechada)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    TRodada r;
    r.Estacoes = 6;
    r.Vendas = 6;
    r.Falhas = true;
    r.Largada = true;
    r.Semente = 7;
    TProvaCaos prova;
    ASSERT_TRUE(prova.Prepara(r, pasta.Arquivo(QStringLiteral("largada"))));
    QDir().mkpath(pasta.Arquivo(QStringLiteral("largada")));
    prova.Roda(r);
    prova.ConfereVendasOuvidas(r);
    prova.Solta();
}

// Banco novo, sem o contador da NFC-e: quatro estações emitem juntas a
// primeira nota (cada uma cria o contador, ao mesmo tempo que as outras).
TEST_F(Caos, QuatroEstacoesNaPrimeiraNFCeDoBancoNovo)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    for (int rodada = 0; rodada < 2; ++rodada) {
        SCOPED_TRACE(rodada);
        TRodada r;
        r.Estacoes = 4;
        r.Vendas = 1;
        r.Falhas = false;
        r.ContadorNovo = true;
        r.Largada = true;
        const QString pastaLargada = pasta.Arquivo(QStringLiteral("largada%1").arg(rodada));
        QDir().mkpath(pastaLargada);
        TProvaCaos prova;
        ASSERT_TRUE(prova.Prepara(r, pastaLargada));
        prova.Roda(r);
        prova.ConfereVendasOuvidas(r);
        EXPECT_EQ(prova.banco->Inteiro(QStringLiteral("SELECT COUNT(*) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'")), 1);
        EXPECT_EQ(prova.banco->Inteiro(QStringLiteral("SELECT CAST(VALOR AS INTEGER) FROM CONFIG WHERE CAMPO = 'NF_NUMERO_65'")),
                  prova.banco->Inteiro(QStringLiteral("SELECT MAX(NNF) + 1 FROM NF WHERE MODELO = 65")));
        prova.Solta();
    }
}

// O contador da NFC-e preso por outra conexão por 30 s (além das duas esperas
// do fechamento) enquanto quatro estações fecham vendas: toda venda dada como
// fechada está gravada, o operador lê em português o que houve com a nota
// (nunca o texto cru do banco), e cada venda acaba com um documento vivo (a
// que ficou sem nota é emitida em contingência na retomada da partida).
TEST_F(Caos, ContadorPresoNaoDeixaVendaSemNotaNemTextoCru)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    TRodada r;
    r.Estacoes = 4;
    r.Vendas = 2;
    r.Falhas = false;
    r.Largada = true;
    r.ContadorPresoMs = 30000;
    r.LimiteMs = 180000;
    TProvaCaos prova;
    ASSERT_TRUE(prova.Prepara(r, pasta.Arquivo(QStringLiteral("largada"))));
    QDir().mkpath(pasta.Arquivo(QStringLiteral("largada")));
    prova.Roda(r);
    prova.ConfereVendasOuvidas(r);
    EXPECT_EQ(prova.textosCrus, 0) << prova.mensagens.join(QLatin1Char('\n')).toStdString();
    // A venda que ficou sem nota no caixa foi dita como gravada.
    EXPECT_FALSE(prova.mensagens.filter(QStringLiteral("foi gravada, mas a NF dela não foi gerada")).isEmpty())
        << prova.mensagens.join(QLatin1Char('\n')).toStdString();
    prova.Solta();
}

TEST_F(Caos, EstacoesComFalhasNaoPerdemVendaNemRepetemNota)
{
    if (TOutraEstacao::EhFilho()) GTEST_SKIP();
    const bool completo = qEnvironmentVariableIntValue("BALVEX_CAOS_COMPLETO") == 1;
    TRodada r;
    r.Estacoes = completo ? 4 : 2;
    r.Vendas = completo ? 250 : 30;
    r.Semente = qEnvironmentVariableIsSet(VarSemente) ? quint32(qEnvironmentVariableIntValue(VarSemente)) : 45u;
    r.LimiteMs = completo ? 4 * 3600 * 1000 : 600000;
    const int estacoes = r.Estacoes;
    TProvaCaos prova;
    ASSERT_TRUE(prova.Prepara(r, QString()));
    prova.Roda(r);
    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    TAutorizadoraCaos& sefaz = *prova.sefaz;
    TBancoTeste& banco = *prova.banco;
    const int feitas = prova.feitas, sobrouNaEstacao = prova.sobrouNaEstacao, falhasItem = prova.falhasItem,
              falhasFechamento = prova.falhasFechamento;
    const qint64 msEstacoes = prova.msEstacoes;

    // Passada de consulta: cada NFC-e pendente (travada em "transmitindo" ou
    // sem resposta definitiva) é consultada, como o usuário faria.
    DefineParametrosConexao(banco.Parametros());
    IniciaConfig();
    Config->CarregaConfig();
    Config->SetNFCertificadoA1(certs.PFXEmpresa);
    Config->SetNFSenhaCert(certs.Senha);
    Config->SetNFLocalSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30"));
    ApontaParaAutorizadora(sefaz.Endereco(), TServidorHttpsFalso::ArquivoCAServidor(), 10000);
    // Pendente: travada em "transmitindo", sem resposta definitiva (0, 108,
    // 109, 204) ou com uma versão enviada ainda sem desfecho.
    const QString sqlPendentes = QStringLiteral(
        "SELECT ID FROM NF WHERE MODELO = 65 AND (SITUACAO = 1 OR "
        "(SITUACAO = 3 AND COALESCE(CSTAT, 0) IN (0, 108, 109, 204)) OR "
        "EXISTS (SELECT 1 FROM NF_ENVIOS E WHERE E.ID_NF = NF.ID AND E.RESULTADO = 0))");
    QList<int> pendentes;
    {
        TQuorDB db;
        db.OpenSQL(sqlPendentes);
        for (; !db.Query.Eof(); db.Query.Next()) pendentes << db.Query.Fields(0).AsInteger();
    }
    // A consulta da tela de NF: a ponte pergunta pela chave e o controlador
    // grava a situação que ela trouxer. A resposta da consulta também se perde
    // às vezes: quem continua pendente é consultado de novo (como o usuário
    // faria), algumas vezes no máximo.
    RegistraPonteNF();
    QList<int> aConsultar = pendentes;
    for (int rodada = 0; rodada < 5 && !aConsultar.isEmpty(); ++rodada) {
        for (const int id : aConsultar) NovoNFController()->Consulta(id);
        aConsultar.clear();
        TQuorDB db;
        db.OpenSQL(sqlPendentes);
        for (; !db.Query.Eof(); db.Query.Next()) aConsultar << db.Query.Fields(0).AsInteger();
    }
    DefinePonteNF(nullptr);
    int aindaPendentes = 0;
    {
        TQuorDB db;
        db.OpenSQL(sqlPendentes);
        for (; !db.Query.Eof(); db.Query.Next()) ++aindaPendentes;
    }
    const int resolvidas = int(pendentes.size()) - aindaPendentes;

    // --- conferência ---
    TQuorDB db;
    const int gravadas = Inteiro(db, QStringLiteral("SELECT COUNT(*) FROM VENDAS V WHERE EXISTS (SELECT 1 FROM "
                                                    "VENDA_ITENS I WHERE I.ID_VENDA = V.ID)"));
    const int vendasSemNota =
        Inteiro(db, QStringLiteral("SELECT COUNT(*) FROM VENDAS V WHERE NOT EXISTS (SELECT 1 FROM NF N WHERE "
                                   "N.ID_VENDA = V.ID AND N.MODELO = 65)"));
    const int carrinhos = Inteiro(db, QStringLiteral("SELECT COUNT(DISTINCT PDV) FROM CAIXA_ITENS"));

    // Números: distintos e seguidos por série, sem buraco (fora os inutilizados).
    std::map<QString, std::map<int, int>> porSerie; // série -> número -> quantas notas
    std::map<int, int> situacoes;
    int semDesfecho = 0;
    db.OpenSQL(QStringLiteral("SELECT COALESCE(SERIE, ''), NNF, SITUACAO, COALESCE(CSTAT, 0), COALESCE(XMOTIVO, ''), "
                              "COALESCE(CHAVE, '') FROM NF WHERE MODELO = 65"));
    std::map<QString, int> porChaveNoBanco;
    for (; !db.Query.Eof(); db.Query.Next()) {
        ++porSerie[db.Query.Fields(0).AsString().trimmed()][db.Query.Fields(1).AsInteger()];
        const int situacao = db.Query.Fields(2).AsInteger();
        ++situacoes[situacao];
        const bool comMotivo = !db.Query.Fields(4).AsString().trimmed().isEmpty();
        // Autorizada; rejeitada com motivo; pendente (1, ou 3 sem resposta)
        // com o motivo escrito. Rascunho ou sem motivo: sem desfecho.
        if (situacao == 0 || (situacao != 2 && !comMotivo)) ++semDesfecho;
        if (!db.Query.Fields(5).AsString().isEmpty()) ++porChaveNoBanco[db.Query.Fields(5).AsString()];
    }
    db.Query.Close();
    int duplicados = sefaz.Contagem().NumeroRepetido, buracos = 0, numeros = 0;
    std::set<int> usadosNaSerie;
    for (const auto& [serie, usados] : porSerie) {
        for (const auto& [numero, n] : usados) {
            numeros += 1;
            duplicados += n - 1;
            usadosNaSerie.insert(numero);
        }
    }
    // Todo número que o contador deu está numa nota: usado, ou inutilizado
    // (a nota inutilizada guarda o número).
    QString contadorNoFim;
    db.getConfig(QStringLiteral("NF_NUMERO_65"), contadorNoFim);
    for (int n = 1; n < contadorNoFim.toInt(); ++n)
        if (!usadosNaSerie.count(n)) ++buracos;
    for (const auto& [chave, n] : porChaveNoBanco) duplicados += n - 1;

    // O que a autorizadora guarda contra o que o banco diz autorizado.
    const auto guardadas = sefaz.Guardadas();
    int divergentes = 0;
    std::set<QString> autorizadasNoBanco;
    int xmlPerdido = 0;
    db.OpenSQL(QStringLiteral("SELECT CHAVE, XML FROM NF WHERE MODELO = 65 AND SITUACAO = 2"));
    for (; !db.Query.Eof(); db.Query.Next()) {
        const QString chave = db.Query.Fields(0).AsString();
        autorizadasNoBanco.insert(chave);
        if (!db.Query.Fields(1).AsString().contains(QStringLiteral("<nfeProc"))) ++xmlPerdido;
        if (!guardadas.contains(chave) || guardadas.value(chave).Digest != DigestDoXML(db.Query.Fields(1).AsString()))
            ++divergentes;
    }
    db.Query.Close();
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it)
        if (!autorizadasNoBanco.count(it.key())) ++divergentes;
    // Toda nota que a autorizadora guarda tem a versão enviada no banco, com o mesmo digest.
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it) {
        db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM NF_ENVIOS WHERE CHAVE = :CHAVE AND DIGEST = :DIGEST"));
        db.Query.ParamByName(QStringLiteral("CHAVE")).SetString(it.key());
        db.Query.ParamByName(QStringLiteral("DIGEST")).SetString(it.value().Digest);
        db.Query.Open();
        if (db.Query.Fields(0).AsInteger() == 0) ++xmlPerdido;
        db.Query.Close();
    }
    // Nenhuma venda com duas notas autorizadas.
    const int vendasComDuasAutorizadas =
        Inteiro(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT ID_VENDA FROM NF WHERE MODELO = 65 AND SITUACAO = 2 "
                                   "AND ID_VENDA IS NOT NULL GROUP BY ID_VENDA HAVING COUNT(*) > 1)"));

    const TAutorizadoraCaos::TContagem c = sefaz.Contagem();
    std::printf("chaos_workstations %d count\n", estacoes);
    std::printf("chaos_sales_made %d count\n", feitas);
    std::printf("chaos_sales_stored %d count\n", gravadas);
    std::printf("chaos_cart_item_failures %d count\n", falhasItem);
    std::printf("chaos_close_sale_failures %d count\n", falhasFechamento);
    std::printf("chaos_sales_lost %d count\n", std::max(0, feitas - gravadas));
    std::printf("chaos_sales_without_nfce %d count\n", vendasSemNota);
    std::printf("chaos_nfce_numbers_used %d count\n", numeros);
    std::printf("chaos_numbers_duplicated %d count\n", duplicados);
    std::printf("chaos_numbers_neither_used_nor_voided %d count\n", buracos);
    std::printf("chaos_authority_sends %d count\n", c.Envios);
    std::printf("chaos_authority_faults_108_109 %d count\n", c.Paralisadas);
    std::printf("chaos_authority_faults_lost_answer %d count\n", c.Perdidas);
    std::printf("chaos_authority_faults_http_500 %d count\n", c.Erros500);
    std::printf("chaos_authority_queries_lost %d count\n", c.ConsultasPerdidas);
    std::printf("chaos_authority_faults_silent %d count\n", c.Caladas);
    std::printf("chaos_authority_delayed %d count\n", c.Atrasadas);
    std::printf("chaos_authority_queries %d count\n", c.Consultas);
    std::printf("chaos_authority_holds %d count\n", int(guardadas.size()));
    std::printf("chaos_database_authorised %d count\n", situacoes[2]);
    std::printf("chaos_authorised_mismatch %d count\n", divergentes);
    std::printf("chaos_documents_sent_twice %d count\n", c.Repetidas);
    std::printf("chaos_xml_lost %d count\n", xmlPerdido);
    std::printf("chaos_sales_with_two_authorised %d count\n", vendasComDuasAutorizadas);
    std::printf("chaos_pending_queried %d count\n", int(pendentes.size()));
    std::printf("chaos_pending_resolved %d count\n", resolvidas);
    std::printf("chaos_nfce_rejected %d count\n", situacoes[3]);
    std::printf("chaos_nfce_pending %d count\n", situacoes[1]);
    std::printf("chaos_nfce_without_outcome %d count\n", semDesfecho);
    std::printf("chaos_carts_left %d count\n", carrinhos + sobrouNaEstacao);
    std::printf("chaos_workstations_time %lld ms\n", static_cast<long long>(msEstacoes));
    std::fflush(stdout);

    EXPECT_GT(feitas, 0);
    EXPECT_EQ(feitas, gravadas) << "venda perdida";
    EXPECT_EQ(vendasSemNota, 0);
    EXPECT_EQ(falhasItem, 0) << "item que não entrou no carrinho";
    EXPECT_EQ(falhasFechamento, 0) << "venda que não fechou";
    EXPECT_EQ(duplicados, 0) << "número usado duas vezes";
    EXPECT_EQ(buracos, 0) << "número da série sem uso e sem inutilização";
    EXPECT_EQ(divergentes, 0) << "autorizadora e banco discordam";
    EXPECT_EQ(c.Repetidas, 0) << "nota enviada duas vezes";
    EXPECT_EQ(xmlPerdido, 0) << "documento autorizado sem o XML enviado";
    EXPECT_EQ(vendasComDuasAutorizadas, 0) << "venda com duas notas autorizadas";
    EXPECT_EQ(semDesfecho, 0) << "NFC-e sem desfecho";
    EXPECT_EQ(carrinhos + sobrouNaEstacao, 0) << "carrinho sobrando";
    QString contador;
    db.getConfig(QStringLiteral("NF_NUMERO_65"), contador);
    EXPECT_EQ(contador.toInt(), numeros + 1);
    prova.ConfereVendasOuvidas(r);

    DefinePreparoComponente(nullptr);
    Config.reset();
    DefineParametrosConexao(std::nullopt);
    LiberaConexoesBanco();
}

} // namespace

}  // namespace caos_test
