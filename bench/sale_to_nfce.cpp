// Mede o caminho principal do caixa: Ctrl+Enter na tela de fechamento de uma
// venda de 10 itens marcada para NFC-e, até a NFC-e autorizada gravada no
// banco (fechamento da venda, NF da venda, montagem, assinatura, validação
// pelo esquema, envio por HTTPS com o certificado de teste e a resposta
// gravada). A autorizadora é falsa, em 127.0.0.1, e responde na hora; a
// impressão do DANFCe fica desligada (a ponte registrada não imprime).
//
// Banco embarcado numa pasta temporária; aquecimento, rodadas de vendas
// (uma venda nova por medida) e a mediana das medianas das rodadas.
// Saída: sale_to_nfce_median <valor> ms (a tecla inteira, do Ctrl+Enter à
// volta dela, com o envio que roda fora da thread da janela); as partes, cada
// uma a mediana das medianas das rodadas: sale_to_nfce_close_median (do
// Ctrl+Enter ao começo da transmissão: venda fechada e NF da venda gravada),
// sale_to_nfce_build_sign_median (leitura da NF, montagem, assinatura,
// validação e o envio gravado, até a autorizadora aceitar a conexão),
// sale_to_nfce_send_median (daí até a autorizadora falsa responder) e
// sale_to_nfce_record_median (daí até a resposta lida e gravada); e
// sale_to_nfce_prepares <valor> per_sale (comandos SQL preparados do
// Ctrl+Enter à volta da tecla, média das vendas medidas, sem as de
// aquecimento); sale_to_nfce_transactions <valor> per_sale e a mesma conta em
// cada parte (sale_to_nfce_close_transactions...: transações abertas no banco,
// média das vendas medidas; o começo de cada uma é uma gravação síncrona) e
// sale_to_nfce_attachments <valor> per_sale (anexos novos ao banco);
// sale_to_nfce_close_statements <valor> per_sale (comandos SQL executados no
// fechamento);
// sale_to_nfce_page_writes e a mesma conta em cada parte que grava
// (sale_to_nfce_close_page_writes, sale_to_nfce_build_sign_page_writes e
// sale_to_nfce_record_page_writes) <valor> per_sale (páginas gravadas no
// arquivo do banco na venda inteira e em cada parte; com a gravação forçada,
// cada uma é uma gravação síncrona). Sai com código 1
// quando alguma NFC-e não é autorizada.
//
// Com --fotos PASTA, depois das medidas, uma venda a mais (fora das contas)
// deixa na pasta o arquivo do banco copiado em cada divisa das partes
// ("0_antes", "1_fechada", "2_transmitindo", "3_gravada") e o mapa das
// tabelas e índices do banco ("tabelas.tsv"): bench/sale_to_nfce_paginas.py
// PASTA diz de que tabela, índice ou estrutura é cada página que mudou em
// cada parte. Os tempos dessa venda não contam (as cópias estão no meio).
#include "data/QuorCore.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "bench/ApoioBench.h"
#include "data/FirebirdCliente.h"
#include "data/QuorDB.h"
#include "bridge/QuorDoxConfigura.h"
#include "bridge/QuorDoxNF.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/model.nf.h"
#include "pos/model.abertura_caixa.h"
#include "pos/view.caixa_fechar_venda.h"
#include "tests/bridge/SefazFalsa.h"
#include "tests/support/BancoTeste.h"
#include "tests/support/PastaTemporaria.h"

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <curl/curl.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr int Itens = 10;
const int Aquecimento = bench::Tamanho(3, 0);
const int Rodadas = bench::Tamanho(5, 1);
const int VendasPorRodada = bench::Tamanho(7, 1);
constexpr int Terminal = 1;
constexpr int PrimeiroProduto = 501;

using Relogio = std::chrono::steady_clock;

// Anexo só de consulta das páginas gravadas (sem transação).
Firebird::IAttachment* g_anexoMedida = nullptr;

quint64 PaginasAgora()
{
    return PaginasGravadas(g_anexoMedida);
}

// Fotos do arquivo do banco nas divisas das partes de uma venda (--fotos).
QString g_pastaFotos;
QString g_arquivoBanco;
bool g_fotografa = false;

void Fotografa(const char* nome)
{
    if (!g_fotografa) return;
    const QString alvo = g_pastaFotos + QLatin1Char('/') + QLatin1String(nome);
    QFile::remove(alvo);
    if (!QFile::copy(g_arquivoBanco, alvo)) {
        std::fprintf(stderr, "sale_to_nfce: a foto %s não foi gravada em %s\n", nome,
                     g_pastaFotos.toUtf8().constData());
        std::exit(1);
    }
}

// O mapa do banco para ler as fotos: "R", número e nome de cada tabela; "I",
// número da tabela, número do índice (como a página do índice o guarda, de
// zero) e nome de cada índice.
void GravaMapaDoBanco()
{
    QFile f(g_pastaFotos + QStringLiteral("/tabelas.tsv"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "sale_to_nfce: o mapa das tabelas não foi gravado em %s\n",
                     g_pastaFotos.toUtf8().constData());
        std::exit(1);
    }
    TQuorDB db;
    db.OpenSQL(QStringLiteral("SELECT 'R', RDB$RELATION_ID, 0, TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                              "UNION ALL SELECT 'I', R.RDB$RELATION_ID, I.RDB$INDEX_ID - 1, TRIM(I.RDB$INDEX_NAME) "
                              "FROM RDB$INDICES I JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME"));
    for (; !db.Query.Eof(); db.Query.Next())
        f.write(QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(db.Query.Fields(0).AsString())
                    .arg(db.Query.Fields(1).AsInteger())
                    .arg(db.Query.Fields(2).AsInteger())
                    .arg(db.Query.Fields(3).AsString())
                    .toUtf8());
}

// A ponte do programa, sem a impressão; marca a hora em que a transmissão
// terminou (a resposta já gravada na NF).
class TPonteMedida final : public IPonteNF {
public:
    explicit TPonteMedida(std::shared_ptr<IPonteNF> real) : m_real(std::move(real)) {}
    Relogio::time_point Inicio{};
    Relogio::time_point Gravada{};
    quint64 TransacoesInicio = 0;
    quint64 TransacoesGravada = 0;
    quint64 PaginasInicio = 0;
    quint64 PaginasGravada = 0;
    quint64 ExecucoesInicio = 0;
    TRetornoNF Ultimo;

    bool TransmiteNF(int id, TRetornoNF& retorno) override
    {
        return Mede(retorno, [&] { return m_real->TransmiteNF(id, retorno); });
    }
    // A leitura na transação que grava a NF conta no fechamento.
    std::shared_ptr<TDadosNF> LeNFParaTransmitir(TQuorDB& db, int id) override
    {
        return m_real->LeNFParaTransmitir(db, id);
    }
    bool RegistraEnvioNaTransacao(TQuorDB& db, TDadosNF& dados) override
    {
        return m_real->RegistraEnvioNaTransacao(db, dados);
    }
    std::optional<bool> EnvioPendenteNaLeitura(const TDadosNF& dados) override
    {
        return m_real->EnvioPendenteNaLeitura(dados);
    }
    bool TransmiteNFLida(int id, std::shared_ptr<TDadosNF> dados, TRetornoNF& retorno) override
    {
        return Mede(retorno, [&] { return m_real->TransmiteNFLida(id, std::move(dados), retorno); });
    }
    // O caminho do caixa: o envio com o prazo da troca inteira.
    bool TransmiteNFNoPrazo(int id, std::shared_ptr<TDadosNF> dados, int prazoMs, TRetornoNF& retorno) override
    {
        return Mede(retorno, [&] { return m_real->TransmiteNFNoPrazo(id, std::move(dados), prazoMs, retorno); });
    }
    bool ImprimeNF(int, int, QString&) override { return true; }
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
    bool InutilizaNF(int id, const QString& justificativa, QString& mensagem) override
    {
        return m_real->InutilizaNF(id, justificativa, mensagem);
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
    bool GeraChaveNF(int modelo, int serie, int numero, const QDate& mesAno, QString& chave, QString& mensagem) override
    {
        return m_real->GeraChaveNF(modelo, serie, numero, mesAno, chave, mensagem);
    }

private:
    template <typename F>
    bool Mede(TRetornoNF& retorno, F transmite)
    {
        TransacoesInicio = TransacoesIniciadas();
        PaginasInicio = PaginasAgora();
        Fotografa("1_fechada");
        ExecucoesInicio = ComandosExecutados();
        Inicio = Relogio::now();
        const bool ok = transmite();
        Gravada = Relogio::now();
        TransacoesGravada = TransacoesIniciadas();
        PaginasGravada = PaginasAgora();
        Fotografa("3_gravada");
        Ultimo = retorno;
        return ok;
    }

    std::shared_ptr<IPonteNF> m_real;
};

[[noreturn]] void Falha(const QString& texto)
{
    std::fprintf(stderr, "sale_to_nfce: %s\n", texto.toUtf8().constData());
    std::exit(1);
}

// Bytes em uso no heap, pelas estatísticas do alocador.
size_t HeapEmUso()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Uma assinatura RSA SHA-1 com a chave do PFX de teste (mediana em ms).
double AssinaturaRSAMs(const QString& pfx, const QString& senha)
{
    QFile f(pfx);
    if (!f.open(QIODevice::ReadOnly)) Falha(QStringLiteral("PFX de teste: ") + pfx);
    const QByteArray der = f.readAll();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(der.size()));
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    if (!p12 || PKCS12_parse(p12, senha.toUtf8().constData(), &chave, &cert, nullptr) != 1 || !chave)
        Falha(QStringLiteral("PFX de teste não abriu"));
    const QByteArray signedInfo(600, 'x');
    QByteArray saida(EVP_PKEY_get_size(chave), Qt::Uninitialized);
    std::vector<double> tempos;
    for (int i = 0; i < 41; ++i) {
        const auto t0 = Relogio::now();
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t tam = size_t(saida.size());
        if (EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave) != 1 ||
            EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(saida.data()), &tam,
                           reinterpret_cast<const unsigned char*>(signedInfo.constData()), size_t(signedInfo.size())) != 1)
            Falha(QStringLiteral("assinatura RSA do piso falhou"));
        EVP_MD_CTX_free(ctx);
        tempos.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
    }
    EVP_PKEY_free(chave);
    X509_free(cert);
    PKCS12_free(p12);
    return bench::Mediana(tempos);
}

size_t DescartaResposta(char*, size_t tamanho, size_t n, void*) { return tamanho * n; }

// Um aperto de mão TLS novo e um POST pequeno à autorizadora falsa (mediana em ms).
double ApertoEPostMs(TServidorHttpsFalso& servidor)
{
    servidor.Responde(QByteArrayLiteral("/piso"), TRespostaHttps{});
    const QByteArray url = (servidor.Endereco() + QStringLiteral("/piso")).toUtf8();
    const QByteArray ca = TServidorHttpsFalso::ArquivoCAServidor().toUtf8();
    const QByteArray corpo(2048, 'x');
    std::vector<double> tempos;
    for (int i = 0; i < 21; ++i) {
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(corpo.size()));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, DescartaResposta);
        const auto t0 = Relogio::now();
        const CURLcode r = curl_easy_perform(c);
        const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
        curl_easy_cleanup(c);
        if (r != CURLE_OK) Falha(QStringLiteral("POST do piso: ") + QString::fromUtf8(curl_easy_strerror(r)));
        tempos.push_back(ms);
    }
    return bench::Mediana(tempos);
}

// Uma confirmação de uma linha (gravação forçada) no banco da medida (mediana em ms).
double ConfirmacaoUmaLinhaMs()
{
    std::vector<double> tempos;
    for (int i = 0; i < 41; ++i) {
        const auto t0 = Relogio::now();
        TQuorDB db;
        db.Query.SetSQL(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('MEDIDA_PISO', :V) MATCHING (CAMPO)"));
        db.Query.ParamByName(QStringLiteral("V")).SetString(QString::number(i));
        db.Query.ExecSQL();
        db.Conexao.Commit();
        tempos.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
    }
    return bench::Mediana(tempos);
}

int Inteiro(const QString& sql)
{
    TQuorDB db;
    db.OpenSQL(sql);
    return db.Query.Eof() ? 0 : db.Query.Fields(0).AsInteger();
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Sem janelas de diálogo: as mensagens vão para a saída de erro e toda
    // pergunta é respondida com "não" (o caixa não dá CPF na nota).
    DefineApresentadorPadrao(nullptr);
    DefineApresentador(nullptr);
    double mediana = 0;
    double preparosPorVenda = 0;
    double medianaParte[4] = {};
    double transacoesPorVenda = 0;
    double anexosPorVenda = 0;
    double transacoesParte[4] = {};
    double paginasPorVenda = 0;
    double paginasFechamento = 0;
    double paginasMontagem = 0;
    double paginasGravacao = 0;
    double execucoesFechamento = 0;
    double confirmacoesPorVenda = 0;
    double piso = 0;
    double autorizadoraPorRequisicao = 0;
    double crescimentoHeap = -1;
    int vendasDoDia = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--vendas") vendasDoDia = std::atoi(argv[i + 1]);
        else if (std::string(argv[i]) == "--fotos") g_pastaFotos = QString::fromLocal8Bit(argv[i + 1]);
    if (vendasDoDia != 0 && vendasDoDia <= 100) Falha(QStringLiteral("--vendas pede mais de 100 vendas"));
    try {
        TPastaTemporaria pasta;
        // Gravação forçada, como no banco do programa: cada página gravada é
        // uma espera do disco, que é o que a medida conta.
        TBancoTeste banco(true, TGravacao::Forcada);
        g_arquivoBanco = banco.Caminho();
        TAcessoBanco acessoMedida;
        acessoMedida.Banco = TextoConexao(banco.Parametros());
        acessoMedida.Usuario = banco.Parametros().Usuario;
        {
            bool reaproveitado = false;
            g_anexoMedida = PegaAnexo(acessoMedida, reaproveitado);
        }
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        if (!certs.Ok()) Falha(QStringLiteral("certificados de teste: ") + certs.Erro());
        // A autorizadora atende o dia inteiro e guarda só as últimas requisições.
        TServidorHttpsFalso::TOpcoes opcoesSefaz;
        opcoesSefaz.LimiteSegundos = 0;
        opcoesSefaz.RequisicoesGuardadas = 16;
        SefazFalsa::TAutorizadora sefaz(opcoesSefaz);
        if (!sefaz.servidor.Ok()) Falha(QStringLiteral("autorizadora falsa: ") + sefaz.servidor.Erro());
        // A hora em que a autorizadora respondeu (na thread do servidor).
        std::atomic<Relogio::rep> respondida{0};
        std::atomic<quint64> transacoesRespondida{0};
        {
            auto protocolo = sefaz.Protocolo(100, QStringLiteral("Autorizado o uso da NF-e"));
            sefaz.envios = {[protocolo, &respondida, &transacoesRespondida] {
                transacoesRespondida = TransacoesIniciadas();
                TRespostaHttps r = protocolo();
                respondida = Relogio::now().time_since_epoch().count();
                return r;
            }};
        }

        // A empresa, o contador da NFC-e e os produtos.
        IniciaQuor();
        IniciaConfig();
        NFeDeTesteNasConfiguracoes(pasta.Arquivo(QStringLiteral("XMLs")));
        Config->SetNFAtiva65(true);
        Config->SetCaixaEmitirDocumento(2);
        Config->SetCupomComFiscal(false);
        Config->SetTermicaImpressora(QString());
        EmpresaTesteNasConfiguracoes();
        banco.Executa(QStringLiteral("UPDATE OR INSERT INTO CONFIG (CAMPO, VALOR) VALUES ('NF_NUMERO_65', '1') "
                                     "MATCHING (CAMPO)"));
        for (int p = 0; p < Itens; ++p)
            banco.Executa(QStringLiteral("INSERT INTO PRODUTOS (ID, ID_GRUPO, ID_FORNECEDOR, ID_TRIB, CPROD, XPROD, NCM, "
                                         "UCOM, QTRIB, VENDA, CUSTO, ESTOQUE, MINIMO, ATIVO, BALANCA) VALUES (%1, 1, 1, "
                                         "1, '%1', 'PRODUTO %1', '22021000', 'UN', 1, %2, 0, 1000000, 0, TRUE, FALSE)")
                              .arg(PrimeiroProduto + p)
                              .arg(QStringLiteral("%1.%2").arg(3 + p).arg(p * 17 % 100, 2, 10, QLatin1Char('0'))));

        // Todo componente fiscal fala com a autorizadora falsa; a ponte do
        // programa, sem imprimir (registrada depois da janela, que registra a
        // ponte completa ao nascer).
        const QString endereco = sefaz.servidor.Endereco();
        DefinePreparoComponente([endereco](TDoxDFe& c) {
            c.Configuracoes().WebServices().SetParams(ApoioComponenteNFe::Tabela(endereco));
            c.Configuracoes().WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
        });

        // A janela principal cria as configurações de novo: lidas do banco
        // como na partida, e as da estação depois dela.
        auto janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->Logado = true;
        Config->CarregaConfig();
        RegistraPonteNF();
        auto ponte = std::make_shared<TPonteMedida>(PonteNF());
        DefinePonteNF(ponte);
        // O envio roda fora da thread da janela, atrás da caixa de espera: o
        // começo dele é a conexão que a autorizadora aceita (o documento já
        // lido, montado, assinado, validado e o envio gravado). A conexão é
        // nova a cada envio.
        std::atomic<Relogio::rep> transmitindo{0};
        std::atomic<quint64> transacoesTransmitindo{0};
        std::atomic<quint64> paginasTransmitindo{0};
        sefaz.servidor.AoConectar([&transmitindo, &transacoesTransmitindo, &paginasTransmitindo] {
            if (transmitindo.load() != 0) return;
            transacoesTransmitindo = TransacoesIniciadas();
            paginasTransmitindo = PaginasAgora();
            Fotografa("2_transmitindo");
            transmitindo = Relogio::now().time_since_epoch().count();
        });
        Config->SetTerminal(Terminal);
        Config->SetUsuarioID(1);
        Config->SetUsuarioNome(QStringLiteral("GERENTE"));
        janela->show();
        QApplication::setActiveWindow(janela.get());
        if (!QTest::qWaitForWindowActive(janela.get())) Falha(QStringLiteral("a janela principal não ficou ativa"));
        int idCaixa = 0;
        if (!NovoAberturaCaixaModel()->Abrir(Terminal, Currency(100), idCaixa))
            Falha(QStringLiteral("o caixa não abriu"));

        // Uma venda: o carrinho de 10 itens e o pagamento em dinheiro (fora
        // da medida); medido do Ctrl+Enter à NFC-e autorizada gravada.
        int vendas = 0;
        quint64 preparos = 0;
        quint64 transacoes = 0;
        quint64 confirmacoes = 0;
        quint64 anexos = 0;
        quint64 paginas = 0;
        quint64 paginasFechar = 0;
        quint64 paginasMontar = 0;
        quint64 paginasGravar = 0;
        quint64 execucoesFechar = 0;
        // Partes da venda em medida e as de cada rodada.
        enum { Fechar, MontarAssinar, Enviar, Gravar, Partes };
        double parte[Partes] = {};
        std::vector<double> rodada[Partes];
        std::vector<double> medianas[Partes];
        bool emDia = false; // no dia de vendas, nada mais se acumula na medida
        auto venda = [&]() -> double {
            for (int i = 0; i < Itens; ++i)
                banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, "
                                             "VALOR, QTD, DESCONTO, DATA, HORA) SELECT %1, 1, 1, ID, XPROD, VENDA, %2, 0, "
                                             "CURRENT_DATE, CURRENT_TIME FROM PRODUTOS WHERE ID = %3")
                                  .arg(Terminal)
                                  .arg(1 + i % 3)
                                  .arg(PrimeiroProduto + i));
            janela->TelaVoltar = TTelaId::Caixa;
            janela->TrocaTela(TTelaId::FechamentoVenda);
            auto* tela = qobject_cast<TCaixaFecharVendaView*>(janela->FrameAtual.data());
            if (!tela) Falha(QStringLiteral("a tela de fechamento da venda não abriu"));
            janela->TelaVoltar = TTelaId::Caixa;
            tela->ComboBoxFormaPagamento->setCurrentIndex(tela->ComboBoxFormaPagamento->findData(1));
            emit tela->ComboBoxFormaPagamento->activated(tela->ComboBoxFormaPagamento->currentIndex());
            tela->btnRegistrarPagamentoClick();
            if (!tela->btnFecharVenda->isEnabled())
                Falha(QStringLiteral("o pagamento não fechou a venda"));
            QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela.get();
            ponte->Gravada = {};
            ponte->Inicio = {};
            transmitindo = 0;
            respondida = 0;
            const quint64 preparosAntes = ComandosPreparados();
            const quint64 transacoesAntes = TransacoesIniciadas();
            const quint64 confirmacoesAntes = TransacoesConfirmadas();
            const quint64 anexosAntes = AnexosAbertos();
            const quint64 paginasAntes = PaginasAgora();
            const quint64 execucoesAntes = ComandosExecutados();
            Fotografa("0_antes");
            const auto inicio = Relogio::now();
            QTest::keyClick(alvo, Qt::Key_Return, Qt::ControlModifier);
            // A tecla inteira: o envio fora da thread da janela termina antes
            // de ela voltar.
            const auto fim = Relogio::now();
            if (vendas >= Aquecimento && !emDia) {
                preparos += ComandosPreparados() - preparosAntes;
                transacoes += TransacoesIniciadas() - transacoesAntes;
                confirmacoes += TransacoesConfirmadas() - confirmacoesAntes;
                anexos += AnexosAbertos() - anexosAntes;
                paginas += PaginasAgora() - paginasAntes;
                paginasFechar += ponte->PaginasInicio - paginasAntes;
                paginasMontar += paginasTransmitindo - ponte->PaginasInicio;
                paginasGravar += ponte->PaginasGravada - paginasTransmitindo;
                execucoesFechar += ponte->ExecucoesInicio - execucoesAntes;
                transacoesParte[0] += ponte->TransacoesInicio - transacoesAntes;
                transacoesParte[1] += transacoesTransmitindo - ponte->TransacoesInicio;
                transacoesParte[2] += transacoesRespondida - transacoesTransmitindo;
                transacoesParte[3] += ponte->TransacoesGravada - transacoesRespondida;
            }
            if (ponte->Gravada == Relogio::time_point{})
                Falha(QStringLiteral("o Ctrl+Enter não transmitiu a NFC-e (vendas %1, NF %2, tela %3): ")
                          .arg(Inteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS")))
                          .arg(Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF")))
                          .arg(QString::fromLatin1(janela->FrameAtual ? janela->FrameAtual->metaObject()->className()
                                                                      : "nenhuma")));
            const double ms = std::chrono::duration<double, std::milli>(fim - inicio).count();
            const Relogio::time_point resposta{Relogio::duration(respondida.load())};
            const Relogio::time_point transmitiu{Relogio::duration(transmitindo.load())};
            if (transmitindo == 0 || respondida == 0)
                Falha(QStringLiteral("a NFC-e da venda não chegou à autorizadora ou ela não respondeu"));
            auto emMs = [](Relogio::time_point a, Relogio::time_point b) {
                return std::chrono::duration<double, std::milli>(b - a).count();
            };
            parte[Fechar] = emMs(inicio, ponte->Inicio);
            parte[MontarAssinar] = emMs(ponte->Inicio, transmitiu);
            parte[Enviar] = emMs(transmitiu, resposta);
            parte[Gravar] = emMs(resposta, ponte->Gravada);

            // Conferência: a NFC-e desta venda está autorizada no banco.
            const int idVenda = Inteiro(QStringLiteral("SELECT MAX(ID) FROM VENDAS"));
            int idNF = 0, modelo = 0, numero = 0;
            QDate data;
            if (!NovoNFModel()->vendaVinculada(idVenda, idNF, modelo, numero, data) || modelo != 65)
                Falha(QStringLiteral("a venda %1 ficou sem NFC-e").arg(idVenda));
            // Com parâmetro: um texto montado com o ID por venda ocuparia o
            // guardado das análises de SQL a cada venda do dia.
            int situacao = 0, cStat = 0;
            {
                TQuorDB db;
                db.Query.SetSQL(QStringLiteral("SELECT SITUACAO, CSTAT FROM NF WHERE ID = :ID"));
                db.Query.ParamByName(QStringLiteral("ID")).SetInteger(idNF);
                db.Query.Open();
                if (!db.Query.Eof()) {
                    situacao = db.Query.Fields(0).AsInteger();
                    cStat = db.Query.Fields(1).AsInteger();
                }
            }
            if (situacao != 2 || cStat != 100)
                Falha(QStringLiteral("NFC-e %1 não autorizada (situação %2, cStat %3): %4")
                          .arg(numero)
                          .arg(situacao)
                          .arg(cStat)
                          .arg(ponte->Ultimo.xMotivo));
            ++vendas;
            if (vendas > Aquecimento && !emDia) {
                for (int i = 0; i < Partes; ++i) rodada[i].push_back(parte[i]);
                if (rodada[0].size() == size_t(VendasPorRodada))
                    for (int i = 0; i < Partes; ++i) medianas[i].push_back(bench::Mediana(std::exchange(rodada[i], {})));
            }
            // A volta à tela do caixa, que o fim da venda pede pela fila de
            // eventos, roda aqui, fora da medida, como no laço de eventos do
            // programa logo depois da venda: deixada na fila, ela rodaria no
            // meio da transmissão da venda seguinte (no processamento da fila
            // a cada situação mostrada) e entraria na conta do envio. Depois
            // as telas trocadas saem (cada tela de caixa guarda a sua conexão
            // enquanto vive).
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ms;
        };
        mediana = bench::MedianaDasRodadas(Rodadas, VendasPorRodada, Aquecimento, venda);
        for (int i = 0; i < Partes; ++i) medianaParte[i] = bench::Mediana(medianas[i]);
        if (vendas > Aquecimento) {
            preparosPorVenda = double(preparos) / (vendas - Aquecimento);
            transacoesPorVenda = double(transacoes) / (vendas - Aquecimento);
            confirmacoesPorVenda = double(confirmacoes) / (vendas - Aquecimento);
            anexosPorVenda = double(anexos) / (vendas - Aquecimento);
            paginasPorVenda = double(paginas) / (vendas - Aquecimento);
            paginasFechamento = double(paginasFechar) / (vendas - Aquecimento);
            paginasMontagem = double(paginasMontar) / (vendas - Aquecimento);
            paginasGravacao = double(paginasGravar) / (vendas - Aquecimento);
            execucoesFechamento = double(execucoesFechar) / (vendas - Aquecimento);
            for (double& t : transacoesParte) t /= (vendas - Aquecimento);
        }
        if (sefaz.servidor.RequisicoesAtendidas() > 0)
            autorizadoraPorRequisicao = sefaz.servidor.TempoAtendimentoMs() / sefaz.servidor.RequisicoesAtendidas();

        // O piso, no mesmo banco e contra a mesma autorizadora, logo depois
        // das vendas medidas.
        piso = confirmacoesPorVenda * ConfirmacaoUmaLinhaMs() + AssinaturaRSAMs(certs.PFXEmpresa, certs.Senha) +
               ApertoEPostMs(sefaz.servidor);

        // A venda fotografada, fora das contas.
        if (!g_pastaFotos.isEmpty()) {
            if (!QDir().mkpath(g_pastaFotos)) Falha(QStringLiteral("pasta das fotos: ") + g_pastaFotos);
            GravaMapaDoBanco();
            emDia = true;
            g_fotografa = true;
            venda();
            g_fotografa = false;
        }

        // Um dia de vendas no mesmo processo: o heap depois das 100 primeiras
        // e no fim.
        if (vendasDoDia > 0) {
            emDia = true;
            size_t depoisDe100 = 0;
            for (int i = 0; i < vendasDoDia; ++i) {
                venda();
                if (i + 1 == 100) {
                    malloc_trim(0);
                    depoisDe100 = HeapEmUso();
                }
            }
            malloc_trim(0);
            crescimentoHeap = (double(HeapEmUso()) - double(depoisDe100)) / (vendasDoDia - 100);
        }
        {
            std::lock_guard<std::mutex> g(sefaz.trava);
            if (sefaz.quantosEnvios != vendas)
                Falha(QStringLiteral("%1 envios para %2 vendas").arg(sefaz.quantosEnvios).arg(vendas));
        }
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefinePonteNF(nullptr);
        sefaz.servidor.AoConectar(nullptr);
        DefinePreparoComponente(nullptr);
        DevolveAnexo(acessoMedida, std::exchange(g_anexoMedida, nullptr), true);
        Config.reset();
        Tools.reset();
        LiberaConexoesBanco();
    } catch (const std::exception& e) {
        Falha(TextoErro(e));
    }
    std::printf("sale_to_nfce_median %.2f ms\n", mediana);
    std::printf("sale_to_nfce_close_median %.2f ms\n", medianaParte[0]);
    std::printf("sale_to_nfce_build_sign_median %.2f ms\n", medianaParte[1]);
    std::printf("sale_to_nfce_send_median %.2f ms\n", medianaParte[2]);
    std::printf("sale_to_nfce_record_median %.2f ms\n", medianaParte[3]);
    std::printf("sale_to_nfce_prepares %.1f per_sale\n", preparosPorVenda);
    std::printf("sale_to_nfce_transactions %.1f per_sale\n", transacoesPorVenda);
    std::printf("sale_to_nfce_close_transactions %.1f per_sale\n", transacoesParte[0]);
    std::printf("sale_to_nfce_build_sign_transactions %.1f per_sale\n", transacoesParte[1]);
    std::printf("sale_to_nfce_send_transactions %.1f per_sale\n", transacoesParte[2]);
    std::printf("sale_to_nfce_record_transactions %.1f per_sale\n", transacoesParte[3]);
    std::printf("sale_to_nfce_attachments %.1f per_sale\n", anexosPorVenda);
    std::printf("sale_to_nfce_page_writes %.1f per_sale\n", paginasPorVenda);
    std::printf("sale_to_nfce_close_page_writes %.1f per_sale\n", paginasFechamento);
    std::printf("sale_to_nfce_build_sign_page_writes %.1f per_sale\n", paginasMontagem);
    std::printf("sale_to_nfce_record_page_writes %.1f per_sale\n", paginasGravacao);
    std::printf("sale_to_nfce_close_statements %.1f per_sale\n", execucoesFechamento);
    std::printf("sale_to_nfce_commits %.1f per_sale\n", confirmacoesPorVenda);
    std::printf("sale_to_nfce_fake_authority_ms %.2f ms\n", autorizadoraPorRequisicao);
    std::printf("sale_to_nfce_floor_ms %.2f ms\n", piso);
    std::printf("sale_to_nfce_floor_ratio %.2f x\n", piso > 0 ? mediana / piso : 0.0);
    if (crescimentoHeap >= 0) std::printf("sale_to_nfce_heap_growth_per_sale_bytes %.0f bytes\n", crescimentoHeap);
    return 0;
}
