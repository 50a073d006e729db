#include "app/thread.inicio.h"
#include <cstdio>

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "app/QuorSinais.h"
#include "bridge/QuorDoxNF.h"
#include "data/QuorSemDialogos.h"
#include "data/QuorApi.h"
#include "data/QuorDB.h"
#include "data/BancoDanificado.h"
#include "data/SenhaBanco.h"
#include "data/QuorDBReferencia.h"
#include "data/QuorEstacao.h"
#include "issuing/nfe/controller.nf_fluxos.h"
#include "platform/ArquivoPrivado.h"
#include "data/FirebirdCliente.h"
#include "platform/ArquivosFirebird.h"
#include "platform/PastaPrograma.h"
#include "platform/TravaPasta.h"
#include "platform/ArquivoPrivado.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

namespace {

const QString ClasseInicioThread = QStringLiteral("TInicioThread");

std::atomic<int> g_prazoPrimeiraConexao{0};
std::atomic<int> g_prazoServico{0};

// Relógio que só anda para a frente (a hora do sistema pode ser acertada).
qint64 Instante()
{
    static QElapsedTimer relogio = [] {
        QElapsedTimer r;
        r.start();
        return r;
    }();
    return relogio.elapsed();
}

// O banco que não se lê inteiro para a partida com a mensagem dele (título
// próprio; o programa fecha no fim da carga, sem login).
const QString TituloBancoDanificado = QStringLiteral("Banco de dados danificado");

// O texto de um erro para a caixa: sem as linhas do lugar no programa
// ("TQuorDB - BackupExtraLocal: Linha: 1298") nem as do texto do servidor
// ("(GDS 335544721) Unable to complete..."), que vão, com o texto inteiro,
// para o Erros.log (origem vazia: quem chama já o registrou).
QString TextoParaACaixa(const QString& origem, const QString& texto)
{
    static const QRegularExpression lugar(QStringLiteral("^\\S[^\\r\\n]* - [^\\r\\n]+: Linha: \\d+$"));
    QStringList linhas = texto.split(QuebraMensagem);
    const qsizetype antes = linhas.size();
    linhas.removeIf([](const QString& l) {
        return lugar.match(l.trimmed()).hasMatch() || l.contains(QLatin1String("(GDS "));
    });
    if (linhas.size() == antes) return texto;
    if (!origem.isEmpty()) RegistraErrosLog(origem, texto);
    if (texto.contains(QLatin1String("(GDS ")) && !linhas.join(QString()).contains(QLatin1String("Erros.log")))
        linhas << QStringLiteral("O detalhe técnico ficou no arquivo Erros.log da pasta do programa.");
    return linhas.join(QuebraMensagem);
}

// A caixa diz o que houve e o que fazer; onde e o texto do servidor ficam
// no Erros.log.
QString TextoBancoDanificado(TQuorDB& db, const std::exception& e, int linha)
{
    DesfazTransacao(db);
    RegistraErrosLog(Local(ClasseInicioThread, QStringLiteral("ExecutaInicio"), linha), TextoErro(e));
    return MensagemBancoDanificado(db.Conexao.Parametros(), e, &db);
}

// Tabelas de referência: download, carregador, condição extra, código e texto do erro.
struct TTabelaReferencia {
    const char* Tabela;
    bool (TQuorApi::*Baixa)();
    bool (*Cria)(TQuorDB&, TQuorApi*);
    const char* ColunaExtra; // recarrega quando essa coluna não tem valor
    int Codigo;
    const char* Erro;
};

const TTabelaReferencia TabelasReferencia[] = {
    {"MUNICIPIOS", &TQuorApi::BaixaMunicipios, &CriaMunicipios, nullptr, 4, "Erro ao criar municípios!"},
    {"NCM", &TQuorApi::BaixaNCM, &CriaNCM, nullptr, 12, "Erro ao criar NCM!"},
    {"IBPT", &TQuorApi::BaixaIBPT, &CriaIBPT, nullptr, 13, "Erro ao criar IBPT!"},
    {"CEST", &TQuorApi::BaixaCEST, &CriaCEST, "NCM", 14, "Erro ao criar CEST!"},
    {"ANP", &TQuorApi::BaixaANP, &CriaANP, nullptr, 15, "Erro ao criar ANP!"},
    {"CBENEF", &TQuorApi::BaixaCBENEF, &CriaCBENEF, nullptr, 16, "Erro ao criar CBENEF!"},
    {"CFOP", &TQuorApi::BaixaCFOP, &CriaCFOP, nullptr, 17, "Erro ao criar CFOP!"},
    {"CENQ_IPI", &TQuorApi::BaixaCENQ_IPI, &CriaCENQ_IPI, nullptr, 18, "Erro ao criar CENQ_IPI!"},
    {"CCLASSTRIB", &TQuorApi::BaixaCCLASSTRIB, &CriaCCLASSTRIB, "CTE", 20, "Erro ao criar cClassTrib!"},
    {"CONTABILIDADES", &TQuorApi::BaixaContabilidades, &CriaContabilidades, nullptr, 21,
     "Erro ao criar contabilidades!"},
};

// Nome de cada tabela para quem lê o aviso das que ficaram vazias.
const std::pair<const char*, const char*> NomesTabelas[] = {
    {"MUNICIPIOS", "Municípios"},
    {"NCM", "NCM"},
    {"IBPT", "IBPT (impostos aproximados)"},
    {"CEST", "CEST"},
    {"ANP", "ANP (combustíveis)"},
    {"CBENEF", "CBENEF"},
    {"CFOP", "CFOP"},
    {"CENQ_IPI", "Enquadramento do IPI"},
    {"CCLASSTRIB", "cClassTrib"},
    {"CONTABILIDADES", "Contabilidades"},
};

QString NomeTabela(const char* tabela)
{
    for (const auto& [t, nome] : NomesTabelas) {
        if (qstrcmp(t, tabela) == 0) return QString::fromUtf8(nome);
    }
    return QString::fromLatin1(tabela);
}

} // namespace

// --- TInicioThread --------------------------------------------------------------

TInicioThread::TInicioThread(int modo, QObject* dono)
    : QThread(dono)
    , Modo(modo)
{
    setStackSize(TamanhoPilha);
    if (Modo == 0) {
        m_vigia = new QTimer(this);
        m_vigia->setInterval(1000);
        connect(m_vigia, &QTimer::timeout, this, [this] { ConfereVigia(); });
        m_vigia->start();
    }
    // Termina: o tratador do criador e depois a liberação, na thread da interface.
    connect(this, &QThread::finished, this, [this] {
        if (m_vigia) m_vigia->stop();
        if (OnTerminate) OnTerminate(this);
        deleteLater();
    });
}

TInicioThread::~TInicioThread()
{
    wait();
}

void TInicioThread::run()
{
    try {
        Execute();
    } catch (const std::exception& e) {
        // Falha fora dos passos protegidos: a thread acaba sem mensagem.
        qWarning("TInicioThread (modo %d): %s", Modo, qPrintable(TextoErro(e)));
    } catch (...) {
        qWarning("TInicioThread (modo %d): falha desconhecida", Modo);
    }
}

void TInicioThread::Execute()
{
    switch (Modo) {
    case 0: ExecutaInicio(); break;
    case 1: ExecutaBackup(); break;
    case 2: ExecutaRecarga(); break;
    default: break;
    }
}

std::shared_ptr<IQuorProgresso> TInicioThread::NovoProgresso()
{
    return std::make_shared<TQuorProgressoUI>(this);
}

void TInicioThread::Sincroniza(void (TInicioThread::*rotina)())
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        (this->*rotina)();
        return;
    }
    QMetaObject::invokeMethod(app, [this, rotina] { (this->*rotina)(); }, Qt::BlockingQueuedConnection);
}

bool TInicioThread::Interrompida() const
{
    return Modo == 0 && (isInterruptionRequested() || TSinaisEncerramento::PedidoRecebido());
}

void TInicioThread::Falha(int codigo, const QString& erro)
{
    // Depois de um pedido de encerramento a falha é efeito dele: a saída não
    // espera por ninguém diante de uma mensagem.
    if (Interrompida()) return;
    CodigoErro = codigo;
    Erro = erro;
    // BALVEX_AVISA_CARGA=1 (os testes do programa inteiro): a falha também
    // vai para a saída de erro, para quem não vê a mensagem na tela.
    if (!qEnvironmentVariableIsEmpty("BALVEX_AVISA_CARGA")) {
        std::fprintf(stderr, "%s na partida: %s\n", codigo == 26 ? "aviso" : "falha",
                     qPrintable(QString(erro).replace(QuebraMensagem, QStringLiteral(" "))));
        std::fflush(stderr);
    }
    Sincroniza(&TInicioThread::SyncErro);
}

void TInicioThread::ExecutaInicio()
{
    // Uma cópia do programa por pasta, com o banco embarcado ou num servidor
    // (a pasta é uma estação, com uma identidade só): a segunda nada toca,
    // diz que o programa já está aberto e termina. A trava é da vida toda do
    // processo.
    if (!PegaTravaInstalacao(EsperaTravaEmbarcadoMs, TravaInstalacao)) return;

    // 1. Sobra de uma atualização do programa.
    const QString velho = QCoreApplication::applicationFilePath() + QStringLiteral(".old");
    if (QFileInfo::exists(velho)) QFile::remove(velho);

    // 2. Primeira partida do dia?
    const QDate hoje = QDate::currentDate();
    const QDateTime ultima = Config->GetUltimaVerificacaoTabelas();
    const bool primeiroDoDia = !ultima.isValid() || hoje > ultima.date();

    // Um pedido de encerramento para a partida entre um passo e outro; o banco
    // fica como o último passo completo o deixou (o que faltar a próxima
    // partida completa).
    if (Interrompida()) return;

    // 3. Oferta de atualização. Toda a conversa da partida com o serviço tem
    // um prazo só (um serviço que aceita a conexão e não responde não segura
    // o login): o que a oferta gastar sai do prazo das tabelas (o tempo do
    // banco no meio não conta).
    qint64 gastoServico = 0;
    if (primeiroDoDia) {
        QElapsedTimer oferta;
        oferta.start();
        try {
            TQuorApi api;
            api.PrazoGeral = QDeadlineTimer(PrazoServicoMs());
            api.Progresso = NovoProgresso();
            const bool existe = api.ExisteAtualizacao();
            gastoServico = oferta.elapsed();
            if (existe) {
                // Quem aceitou atualizar espera o download do programa.
                api.PrazoGeral = QDeadlineTimer(QDeadlineTimer::Forever);
                Sincroniza(&TInicioThread::SyncPerguntaAtualizacao);
                if (AtualizarAgora && api.AtualizaSistema()) {
                    Sincroniza(&TInicioThread::SyncReinicia);
                    return;
                }
            }
        } catch (const std::exception& e) {
            Falha(19, QStringLiteral("Erro ao atualizar o sistema!") + QuebraMensagem + TextoErro(e));
        }
    }

    // 4. Arquivos do servidor de banco (uma falha aqui escapa).
    {
        TQuorApi api;
        api.Progresso = NovoProgresso();
        const int tipo = int(Config->GetTipoConexao());
        const bool ok = api.VerificaArquivosFirebird() && NovoFirebirdFiles(tipo)->Completo();
        if (!ok) Falha(1, QStringLiteral("Erro ao verificar arquivos do Firebird!"));

        // 5. Bibliotecas do XML.
        try {
            api.VerificaDLLs();
        } catch (const std::exception& e) {
            Falha(24, QStringLiteral("Erro ao verificar/baixar as DLLs!") + QuebraMensagem + TextoErro(e));
        }
    }

    if (Interrompida()) return;

    // 6. Conexão para o resto do trabalho.
    TQuorDB db;
    db.Progresso = NovoProgresso();


    // 7. Criação do banco, só nos tipos locais. O banco padrão, ao lado do
    // programa, nasce sem perguntas (a primeira partida); um local escolhido
    // na configuração que não existe pode ser um erro de digitação ou um disco
    // que não montou, e um banco vazio no lugar esconderia os dados da loja:
    // só com a confirmação de quem está na máquina.
    const QString arquivoBanco = QDir::cleanPath(CaminhoPrograma(Config->GetLocalBanco().trimmed()));
    m_vigiaTipo = int(Config->GetTipoConexao());
    m_vigiaServidor = Config->GetIPServidorBanco();
    if (int(Config->GetTipoConexao()) < 2 && !QFileInfo::exists(arquivoBanco)) {
        const bool padrao = arquivoBanco == QDir::cleanPath(CaminhoPrograma(QStringLiteral(".\\DB.fdb")));
        if (!padrao) {
            BancoPerguntado = arquivoBanco;
            CriarBancoNovo = false;
            Sincroniza(&TInicioThread::SyncPerguntaCriaBanco);
            if (Interrompida()) return;
            if (!CriarBancoNovo) {
                TituloErro = QStringLiteral("Banco de dados não encontrado");
                Falha(3, QStringLiteral("O banco de dados \"") + arquivoBanco +
                             QStringLiteral("\" não existe, e nenhum banco novo foi criado.") + QuebraMensagem +
                             QStringLiteral("Confira o \"Local Banco\" na configuração (ou se o disco ou a pasta "
                                            "do banco está disponível) e abra o sistema de novo."));
                return;
            }
        }
        QString motivo;
        try {
            QString retorno;
            ArmaVigia();
            // O isql para no meio quando o sistema pede o fechamento.
            DefineInterrupcaoCriacao(TSinaisEncerramento::Pedido());
            db.CriarBanco(retorno);
        } catch (const EBancoNaoCriado& e) {
            motivo = e.Motivo();
            RegistraErrosLog(QStringLiteral("TInicioThread - ExecutaInicio"), TextoErro(e));
        } catch (const std::exception& e) {
            motivo = TextoErro(e);
            RegistraErrosLog(QStringLiteral("TInicioThread - ExecutaInicio"), motivo);
        }
        DesarmaVigia();
        // Sem o arquivo não há banco a abrir: uma mensagem só, com o motivo e
        // o que fazer, e o programa termina (a próxima abertura cria de novo).
        // O arquivo que existe agora foi posto por outro programa: a partida
        // segue com ele.
        if (!motivo.isEmpty() && !QFileInfo::exists(arquivoBanco)) {
            if (Interrompida()) return;
            const QString CR = QuebraMensagem;
            TituloErro = QStringLiteral("Banco de dados não criado");
            Falha(3, QStringLiteral("Erro ao criar o banco de dados \"") + arquivoBanco + QStringLiteral("\"!") + CR +
                         QStringLiteral("Motivo: ") + motivo + CR + CR +
                         QStringLiteral("Nada ficou pela metade no lugar do banco. Abra o sistema de novo: a "
                                        "próxima abertura faz a criação outra vez.") + CR +
                         QStringLiteral("Se o erro se repetir, chame o suporte."));
            return;
        }
    }

    if (Interrompida()) return;

    // O arquivo local é conferido antes de o Firebird abri-lo (a abertura já
    // grava no cabeçalho): um arquivo que não é um banco que este Firebird
    // abre, ou em que a verificação da última saída achou danos, fica como
    // está, e a mensagem diz o que fazer.
    // Sem a senha (num servidor) a conexão já falha com a causa dela.
    bool senhaLegivel = true;
    if (int(Config->GetTipoConexao()) != 0) {
        try {
            Config->SenhaBanco();
        } catch (const std::exception&) {
            senhaLegivel = false;
        }
    }
    if (int(Config->GetTipoConexao()) < 2 && senhaLegivel && !ConfereBancoAntesDeAbrir(db, arquivoBanco)) return;

    // 8. Conexão, estrutura e título.
    try {
        QString versao;
        ArmaVigia();
        m_naPrimeiraConexao.store(true);
        // Num servidor, os danos achados pela saída de outra estação: o banco
        // não é aberto (a abertura já grava nele). O servidor que não responde
        // tem o aviso do prazo também aqui.
        if (int(Config->GetTipoConexao()) != 0 && senhaLegivel && !ConfereVereditoNoServidor(db)) {
            m_naPrimeiraConexao.store(false);
            DesarmaVigia();
            return;
        }
        ArmaVigia();
        db.VersaoFirebird(versao);
        m_naPrimeiraConexao.store(false);
        DesarmaVigia();
        // O arquivo de um apelido no servidor, para achar o veredito ao lado
        // dele na próxima partida sem abrir o banco.
        if (const TParametrosConexao p = db.Conexao.Parametros(); p.Tipo != TTipoConexao::tcEmbarcado &&
                                                                  !p.LocalBanco.contains(QLatin1Char('/')) &&
                                                                  !p.LocalBanco.contains(QLatin1Char('\\'))) {
            try {
                db.OpenSQL(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"));
                AnotaArquivoNoServidor(p, db.Query.Fields(0).AsString());
                db.Query.Close();
            } catch (const std::exception& e) {
                RegistraErrosLog(QStringLiteral("TInicioThread - ExecutaInicio"), TextoErro(e));
            }
        }
        Titulo = QStringLiteral("Velmarde Balvex 2027 - Versão: ") + Tools->VersaoSistema() +
                 QStringLiteral(" - Firebird: ") + versao;
        Sincroniza(&TInicioThread::SyncTitulo);
    } catch (const EBancoEmUso& e) {
        m_naPrimeiraConexao.store(false);
        DesarmaVigia();
        // Segunda estação num banco embarcado: a mensagem diz o que fazer.
        TituloErro = QStringLiteral("Banco de dados em uso");
        Falha(3, TextoErro(e));
        return;
    } catch (const EBancoDanificado& e) {
        m_naPrimeiraConexao.store(false);
        DesarmaVigia();
        if (!e.Detalhe().isEmpty()) RegistraErrosLog(QStringLiteral("TInicioThread - ExecutaInicio"), e.Detalhe());
        TituloErro = TituloBancoDanificado;
        Falha(3, TextoErro(e));
        return;
    } catch (const std::exception& e) {
        m_naPrimeiraConexao.store(false);
        DesarmaVigia();
        // A causa e o que fazer na caixa; o caminho do erro no programa só
        // no Erros.log.
        RegistraErrosLog(QStringLiteral("TInicioThread - ExecutaInicio"), TextoErro(e));
        const TCausaAbertura causa = CausaFalhaAbertura(db.Conexao.Parametros(), e);
        if (!causa.Mensagem.isEmpty()) {
            TituloErro = causa.Titulo;
            Falha(3, causa.Mensagem);
            // A senha recusada pelo servidor: a nova é digitada aqui, guardada
            // no Config.ini, e o sistema abre de novo com ela.
            if (causa.SenhaRecusada && !Interrompida()) {
                Sincroniza(&TInicioThread::SyncPerguntaSenhaBanco);
                if (!NovaSenhaBanco.isEmpty()) {
                    try {
                        GravaSenhaBancoDigitada(NovaSenhaBanco);
                        NovaSenhaBanco.clear();
                        Sincroniza(&TInicioThread::SyncReinicia);
                    } catch (const std::exception& g) {
                        NovaSenhaBanco.clear();
                        TituloErro = QStringLiteral("Senha do banco de dados não gravada");
                        Falha(3, QStringLiteral("A senha nova não pôde ser gravada: ") + TextoErro(g) + QuebraMensagem +
                                     QStringLiteral("Confira se a pasta do programa aceita gravação e abra o sistema "
                                                    "de novo."));
                    }
                }
            }
            return;
        }
        Falha(3, QStringLiteral("Erro ao conectar ao banco de dados ") + Config->GetLocalBanco() + QStringLiteral("!") +
                     QuebraMensagem + QStringLiteral("Motivo: ") + CausaErroSenhaBanco(TextoErro(e)) + QuebraMensagem +
                     QStringLiteral("Se o erro se repetir, chame o suporte (o detalhe ficou no arquivo Erros.log da "
                                    "pasta do programa)."));
        return;
    }
    // A primeira conexão pôs os tratadores de sinal da biblioteca do Firebird
    // (que derrubam as conexões no meio do passo): os do programa voltam.
    TSinaisEncerramento::Reinstala();
    if (Interrompida()) return;

    // 9. Configurações da empresa (uma falha escapa; a de um banco danificado
    // para a partida com a mensagem dele).
    try {
        Config->CarregaConfig();
    } catch (const std::exception& e) {
        if (!BancoDanificado(e)) throw;
        TituloErro = TituloBancoDanificado;
        Falha(3, TextoBancoDanificado(db, e, __LINE__));
        return;
    }

    // Esta estação no banco (o dono das notas que ela faz). Sem o registro o
    // programa segue: as mensagens citam a estação pelo identificador. Uma
    // pasta clonada de outro caixa vivo fica sem as marcas dele (DANFCe a
    // entregar, vendas sem NFC-e) e a loja é avisada.
    QString avisoClone;
    try {
        avisoClone = RegistraEstacaoNaPartida(db);
    } catch (const std::exception& e) {
        RegistraErrosLog(QStringLiteral("Registro da estação"), TextoErro(e));
    }
    if (!avisoClone.isEmpty()) {
        TituloErro = QStringLiteral("Estação clonada de outro caixa");
        Falha(26, avisoClone);
        TituloErro.clear();
    }

    // Sobras de um backup cortado (queda de energia no meio da saída): nunca
    // têm nome de backup, e saem aqui para não ocuparem o disco.
    if (int(Config->GetTipoConexao()) < 2) {
        QStringList removidas;
        RemoveSobrasDeBackup(Config->GetLocalBackup(), removidas);
    }

    if (Interrompida()) return;

    // 10. Tabelas de referência.
    TQuorApi api;
    api.PrazoGeral = QDeadlineTimer(std::max<qint64>(PrazoServicoMs() - gastoServico, 0));
    api.Progresso = NovoProgresso();
    CarregaTabelas(db, api, primeiroDoDia, false);
    if (TituloErro == TituloBancoDanificado) return;
    AvisaTabelasVazias(db);

    if (Interrompida()) return;

    // 11. Schemas do XML.
    try {
        if ((primeiroDoDia && api.BaixaSchemas()) || api.SchemasAusentes()) api.InstalaSchemas();
    } catch (const std::exception& e) {
        Falha(23, QStringLiteral("Erro ao atualizar os schemas da NF-e!") + QuebraMensagem + TextoErro(e));
    }

    if (Interrompida()) return;

    // 12. Modelos de relatório: os que faltam sempre; os mais novos só com a configuração.
    try {
        if (Config->GetAtualizarReports()) {
            if ((primeiroDoDia && api.BaixaReports()) || api.ReportsAusentes()) api.InstalaReports();
        } else if (api.ReportsAusentes()) {
            api.BaixaReports();
            api.InstalaReports();
        }
    } catch (const std::exception& e) {
        Falha(25, QStringLiteral("Erro ao atualizar os relatórios!") + QuebraMensagem + TextoErro(e));
    }

    // A cópia de cada documento autorizado que falta na pasta dos XML, ou que
    // uma queda de energia deixou vazia, volta do banco (sem diálogos: o que
    // não der fica para a próxima partida, ou para a próxima leitura da nota).
    if (!Interrompida()) {
        const TSemDialogosNestaThread semDialogos;
        try {
            RegravaXMLsAutorizadosNF();
        } catch (const std::exception& e) {
            db.GravaLog(QStringLiteral("ExecutaInicio"),
                        QStringLiteral("XMLs autorizados não conferidos: ") + TextoErro(e));
        }
    }

    if (primeiroDoDia && !Interrompida()) {
        // 13. Versão instalada (as falhas dela não aparecem).
        api.InformaVersao(Config->GetCNPJ(), Config->GetCPF());
        // 14. O dia fica registrado.
        Config->SetUltimaVerificacaoTabelas(QDateTime(hoje, QTime(0, 0)));
    }
}

bool TInicioThread::ConfereBancoAntesDeAbrir(TQuorDB& db, const QString& arquivoBanco)
{
    const TParametrosConexao p = db.Conexao.Parametros();
    if (!QFileInfo::exists(arquivoBanco)) return true;
    const QString cabecalho = ConfereCabecalhoBanco(p);
    if (!cabecalho.isEmpty()) {
        RegistraErrosLog(QStringLiteral("TInicioThread - ConfereBancoAntesDeAbrir"), cabecalho);
        TituloErro = cabecalho.contains(QStringLiteral("versão mais nova")) ? QStringLiteral("Banco de dados de outra versão")
                                                                          : TituloBancoDanificado;
        Falha(3, cabecalho);
        return false;
    }
    const TVerificacaoBanco local = LeVerificacaoBanco();
    TVerificacaoBanco v = local;
    m_vereditoLido.reset();
    if (p.Tipo != TTipoConexao::tcEmbarcado) {
        // Num servidor o veredito é o que fica ao lado do banco (o pendente
        // desta estação vai para lá antes); o arquivo da estação só tem as
        // notas da própria verificação.
        m_vereditoLido = std::make_shared<TVereditoServidor>(LeVereditoEntregandoOPendente(p));
        v = VerificacaoQueVale(p, local, *m_vereditoLido);
    } else if (QDir::cleanPath(v.Banco) != QDir::cleanPath(TextoConexao(p))) {
        return true;
    }
    // Avisos (as páginas soltas que uma queda deixa) não são danos nem pedem
    // nada de quem abre: a saída seguinte as libera, e o Backup.log as conta.
    if (v.Situacao == TSituacaoVerificacao::Avisos) return true;
    // Uma verificação que não terminou não é veredito: o arquivo é conferido
    // de novo agora, com o mesmo limite. O arquivo em que uma verificação que
    // terminou achou danos, do jeito que ela o deixou, não é aberto;
    // consertado ou trocado desde então, é conferido de novo.
    const bool naoSabido = v.Situacao == TSituacaoVerificacao::NaoTerminou;
    if (!naoSabido && !VerificacaoAchouDanos(v.Situacao)) return true;
    const QFileInfo fi(arquivoBanco);
    // O arquivo como estava no veredito desconhecido (o veredito é de outra
    // estação): conta como o mesmo.
    const bool mesmoArquivo = v.Tamanho < 0 || (fi.size() == v.Tamanho && fi.lastModified() == v.Modificado);
    if (!naoSabido && mesmoArquivo) {
        // O veredito de que esta estação não sabe o arquivo (o de outra) é
        // conferido de novo pela estação que o achou.
        TituloErro = QStringLiteral("Banco de dados com danos");
        Falha(3, MensagemVerificacaoBanco(v, v.Tamanho < 0));
        return false;
    }
    const QString CR = QuebraMensagem;
    const TVerificacaoBanco anterior = v;
    const qint64 limite = LimiteVerificacaoMs(fi.size());
    NovoProgresso()->Atualiza(1, 0, QStringLiteral("Conferindo o banco de dados..."),
                              QStringLiteral("Conferindo o banco de dados antes de abri-lo (pode levar até ") +
                                  TextoDuracao(limite) + QStringLiteral(")..."));
    // A conexão da conferência grava no cabeçalho do arquivo: a partida que
    // não o abre o devolve como o achou.
    const TArquivoAntesDaConferencia comoEstava(p);
    const auto devolve = [&] {
        const QString motivo = comoEstava.Devolve();
        if (!motivo.isEmpty())
            RegistraErrosLog(QStringLiteral("TInicioThread - ConfereBancoAntesDeAbrir"),
                             QStringLiteral("o arquivo do banco ficou com o cabeçalho gravado pela conferência: ") +
                                 motivo);
    };
    QElapsedTimer relogio;
    relogio.start();
    const TResultadoFerramenta r = ExecutaVerificacaoBanco(p, TSinaisEncerramento::Pedido());
    const qint64 levou = relogio.elapsed();
    if (Interrompida() || r.Interrompida) {
        devolve();
        return false;
    }
    // O resultado desta conferência fica no lugar do anterior.
    const auto anota = [&](TSituacaoVerificacao situacao, const QString& resumo) {
        v.Quando = QDateTime::currentDateTime();
        v.Resumo = resumo;
        v.Situacao = situacao;
        const QFileInfo depois(arquivoBanco);
        v.Tamanho = depois.size();
        v.Modificado = depois.lastModified();
        v.Estacao = NomeDaEstacao();
        // A última cópia boa é a desta estação (o veredito lido pode ser de outra).
        if (QDir::cleanPath(local.Banco) == QDir::cleanPath(TextoConexao(p))) v.UltimaCopiaBoa = local.UltimaCopiaBoa;
        // Danos achados agora, ou o arquivo sem danos: o veredito ao lado do
        // banco do servidor segue esta conferência (o arquivo da estação o
        // guarda enquanto o servidor não o recebe).
        const bool lido = m_vereditoLido && (m_vereditoLido->Leitura == TLeituraVeredito::SemVeredito ||
                                             m_vereditoLido->Leitura == TLeituraVeredito::Danos);
        v.VersaoNoServidor = lido ? m_vereditoLido->Versao : -1;
        if (m_vereditoLido) v.Identidade = m_vereditoLido->Identidade;
        QString erro;
        GuardaVerificacao(p, v, &erro);
        if (v.PendenteNoServidor)
            RegistraErrosLog(QStringLiteral("TInicioThread - ConfereBancoAntesDeAbrir"),
                             QStringLiteral("veredito não gravado no servidor: ") + erro);
    };
    const QString antes =
        naoSabido ? QStringLiteral("A verificação do banco de dados feita em ") +
                        anterior.Quando.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm")) +
                        QStringLiteral(" não terminou no tempo limite.")
                  : QStringLiteral("O arquivo do banco mudou desde a verificação que achou danos nele.");
    TSituacaoVerificacao agora = TSituacaoVerificacao::NaoExecutou;
    QString resumo;
    if (r.TempoEsgotado) {
        agora = TSituacaoVerificacao::NaoTerminou;
        resumo = ResumoVerificacaoNaoTerminou(limite);
    } else if (r.Executou) {
        agora = SituacaoDaVerificacao(r.Saida);
        resumo = ResumoDaVerificacao(r.Saida);
    } else if (VerificacaoNaoLeuOBanco(r)) {
        agora = TSituacaoVerificacao::Danos;
        resumo = ResumoDaVerificacao(r.Saida);
    } else {
        RegistraErrosLog(QStringLiteral("TInicioThread - ConfereBancoAntesDeAbrir"),
                         QStringLiteral("verificação do banco não executou: ") + r.Saida);
    }
    // O relatório do Firebird fica só no Erros.log; a caixa leva o resumo.
    if (agora == TSituacaoVerificacao::Danos || agora == TSituacaoVerificacao::Avisos)
        RegistraErrosLog(QStringLiteral("TInicioThread - ConfereBancoAntesDeAbrir"),
                         QStringLiteral("verificação do banco na partida: ") + r.Saida.simplified());
    // O arquivo recusado volta a ser o que era antes de o resultado ser
    // anotado: o veredito guarda o tamanho e a data do arquivo como fica.
    const bool recusa = agora == TSituacaoVerificacao::Danos || (agora == TSituacaoVerificacao::NaoExecutou && !naoSabido);
    if (recusa) devolve();
    if (agora != TSituacaoVerificacao::NaoExecutou) anota(agora, resumo);
    if (agora == TSituacaoVerificacao::Danos) {
        TituloErro = QStringLiteral("Banco de dados com danos");
        Falha(3, MensagemVerificacaoBanco(v));
        return false;
    }
    if (agora == TSituacaoVerificacao::NaoExecutou && !naoSabido) {
        // Os danos achados antes seguem valendo enquanto ninguém confere o
        // arquivo novo.
        TituloErro = QStringLiteral("Banco de dados com danos");
        Falha(3, MensagemVerificacaoBanco(anterior));
        return false;
    }
    TituloErro = QStringLiteral("Verificação do banco de dados");
    if (agora == TSituacaoVerificacao::SemDanos) {
        if (naoSabido)
            Falha(26, antes + CR + QStringLiteral("O sistema conferiu o banco agora, em ") + TextoDuracao(levou) +
                          QStringLiteral(", e não achou danos: ele segue normalmente."));
    } else if (agora == TSituacaoVerificacao::Avisos) {
        if (naoSabido)
            Falha(26, antes + CR + QStringLiteral("O sistema conferiu o banco agora, em ") + TextoDuracao(levou) +
                          QStringLiteral(", e não achou danos: ele segue normalmente."));
    } else if (agora == TSituacaoVerificacao::NaoTerminou) {
        Falha(26, antes + CR + QStringLiteral("A conferência feita agora também não terminou em ") +
                      TextoDuracao(limite) +
                      QStringLiteral(" e foi encerrada: não se sabe se o banco tem danos (um disco lento ou muito "
                                     "ocupado também a atrasa), e o sistema abre.") + CR +
                      QStringLiteral("Chame o suporte para conferir o disco e o banco. A próxima saída e a próxima "
                                     "abertura conferem o banco de novo.") +
                      (v.UltimaCopiaBoa.isEmpty() ? QString()
                                                  : CR + QStringLiteral("A última cópia boa é \"") +
                                                        QDir::toNativeSeparators(v.UltimaCopiaBoa) +
                                                        QStringLiteral("\".")));
    } else {
        Falha(26, antes + CR +
                      QStringLiteral("O sistema não conseguiu conferir o banco agora (o motivo ficou no Erros.log) e "
                                     "abre; chame o suporte para conferir o banco. A próxima saída confere o banco de "
                                     "novo."));
    }
    TituloErro.clear();
    return true;
}

bool TInicioThread::ConfereVereditoNoServidor(TQuorDB& db)
{
    const TParametrosConexao p = db.Conexao.Parametros();
    if (p.Tipo == TTipoConexao::tcEmbarcado) return true;
    // Com o arquivo do banco neste computador, a conferência dele já decidiu
    // pelo veredito do servidor (e pode ter conferido o arquivo de novo).
    const bool decidido = bool(m_vereditoLido);
    const TVereditoServidor r = decidido ? *m_vereditoLido : LeVereditoEntregandoOPendente(p);
    m_vereditoLido.reset();
    if (!decidido && r.Leitura != TLeituraVeredito::NaoConsultado) {
        const TVerificacaoBanco v = VerificacaoQueVale(p, LeVerificacaoBanco(), r);
        if (VerificacaoAchouDanos(v.Situacao)) {
            TituloErro = QStringLiteral("Banco de dados com danos");
            Falha(3, MensagemVerificacaoBanco(v, true));
            return false;
        }
    }
    // O servidor fora do ar, ou outro programa na porta: a causa, como a da
    // abertura do banco (a senha recusada segue para a abertura, que a pede).
    if (r.Leitura == TLeituraVeredito::NaoConsultado) {
        const TCausaAbertura causa = CausaFalhaAbertura(p, EQuor(r.Detalhe));
        if (!causa.Mensagem.isEmpty() && !causa.SenhaRecusada) {
            RegistraErrosLog(QStringLiteral("TInicioThread - ExecutaInicio"), r.Detalhe);
            TituloErro = causa.Titulo;
            Falha(3, causa.Mensagem);
            return false;
        }
        return true;
    }
    if (r.Leitura == TLeituraVeredito::Ilegivel) {
        RegistraErrosLog(QStringLiteral("TInicioThread - ConfereVereditoNoServidor"),
                         r.Detalhe + QStringLiteral(" (") + BancoDoVeredito(p) + QLatin1Char(')'));
        TituloErro = QStringLiteral("Verificação do banco de dados");
        Falha(26, MensagemVereditoIlegivel(p, r));
        TituloErro.clear();
    }
    return true;
}

void TInicioThread::CarregaTabelas(TQuorDB& db, TQuorApi& api, bool verificar, bool forcar)
{
    // Só o terminal 1 põe no banco compartilhado os arquivos novos baixados.
    const bool podeAtualizar = forcar || Config->GetTerminal() <= 1;
    for (const TTabelaReferencia& t : TabelasReferencia) {
        if (Interrompida()) return;
        try {
            bool recarrega = false;
            bool baixou = false;
            if (verificar) {
                const qsizetype falhas = api.FalhasDownload.size();
                baixou = (api.*t.Baixa)();
                if (api.FalhasDownload.size() > falhas) TabelasNaoBaixadas << NomeTabela(t.Tabela);
            }
            if (baixou && podeAtualizar) {
                recarrega = true;
            } else if (forcar) {
                recarrega = true;
            } else {
                const QString tabela = QString::fromLatin1(t.Tabela);
                recarrega = db.TabelaVazia(tabela) ||
                            (t.ColunaExtra && db.ColunaVazia(tabela, QString::fromLatin1(t.ColunaExtra)));
            }
            // O arquivo que falta vai pelo serviço da partida: o prazo dela
            // vale também para ele.
            if (recarrega) t.Cria(db, &api);
        } catch (const std::exception& e) {
            // Uma leitura que achou o banco danificado para a partida: nenhuma
            // outra tabela, nem o login, num banco que não se lê inteiro.
            if (BancoDanificado(e)) {
                TituloErro = TituloBancoDanificado;
                Falha(3, TextoBancoDanificado(db, e, __LINE__));
                return;
            }
            TabelasComErro << NomeTabela(t.Tabela);
            Falha(t.Codigo, QString::fromUtf8(t.Erro) + QuebraMensagem + TextoErro(e));
        }
    }
    // As tabelas que vão dentro do programa chegam ao banco depois que ele é
    // atualizado (uma vez por versão delas; sem custo quando nada mudou).
    if (Interrompida()) return;
    try {
        AtualizaTabelasDoPrograma(db);
    } catch (const std::exception& e) {
        Falha(17, QStringLiteral("Erro ao atualizar as tabelas que acompanham o programa!") + QuebraMensagem +
                      TextoErro(e));
    }
}

void TInicioThread::ExecutaBackup()
{
    try {
        QString erroLocal, erroOnline, avisoVerificacao, avisoBackup;
        bool okLocal = false, okOnline = false;
        const bool online = Config->GetBackupOnline() && int(Config->GetTipoConexao()) < 2;
        try {
            TQuorDB db;
            db.Progresso = NovoProgresso();
            const QDateTime inicio = QDateTime::currentDateTime().addSecs(-1);
            try {
                okLocal = db.BackupLocal();
            } catch (const std::exception& e) {
                okLocal = false;
                erroLocal = TextoParaACaixa(QStringLiteral("TInicioThread - ExecutaBackup"), TextoErro(e));
            }
            // O que a verificação deste backup achou no banco, também quando
            // a cópia falhou depois dela.
            const TVerificacaoBanco v = LeVerificacaoBanco();
            // Avisos (páginas soltas de uma queda) não pedem nada da loja: ficam
            // no Backup.log.
            if (v.Quando >= inicio && VerificacaoAchouDanos(v.Situacao))
                avisoVerificacao = MensagemVerificacaoBanco(v);
            avisoBackup = db.AvisoBackup;
            if (online && okLocal) {
                TQuorApi api;
                api.Progresso = NovoProgresso();
                try {
                    api.BackupOnline(Config->GetCNPJ(), db.ArquivoBackup);
                    okOnline = true;
                } catch (const std::exception& e) {
                    okOnline = false;
                    erroOnline = TextoErro(e);
                }
            }
        } catch (...) {
            BackupConcluido = true;
            throw;
        }
        BackupConcluido = true;
        // Interrompido porque o sistema está fechando o programa: ninguém
        // espera pelo resultado (as cópias anteriores ficaram como estavam).
        if (BackupInterrompido()) return;

        const QString CR = QuebraMensagem;
        if (!okLocal) {
            // Os danos vêm primeiro: são o que pede o suporte antes de tudo.
            TipoMensagemBackup = 2;
            const bool repete = !avisoVerificacao.isEmpty() && erroLocal.contains(avisoVerificacao);
            MensagemBackup = (online ? QStringLiteral("Backup local: FALHOU!") : QStringLiteral("O backup falhou!")) + CR +
                             (avisoVerificacao.isEmpty() || repete ? QString() : avisoVerificacao + CR + CR) + erroLocal;
        } else if (!avisoVerificacao.isEmpty()) {
            // A cópia foi feita; o banco é que precisa do suporte.
            TipoMensagemBackup = 1;
            MensagemBackup = QStringLiteral("Backup local: OK.") + CR +
                             (online ? (okOnline ? QStringLiteral("Backup online: OK.") : QStringLiteral("Backup online: FALHOU!")) + CR
                                     : QString()) +
                             CR + avisoVerificacao;
        } else if (online && !okOnline) {
            TipoMensagemBackup = 1;
            MensagemBackup = QStringLiteral("Backup local: OK.") + CR + QStringLiteral("Backup online: FALHOU!") + CR +
                             erroOnline;
        } else if (online) {
            TipoMensagemBackup = 0;
            MensagemBackup = QStringLiteral("Backup local: OK.") + CR + QStringLiteral("Backup online: OK.");
        } else {
            TipoMensagemBackup = 0;
            MensagemBackup = QStringLiteral("Backup realizado com sucesso!");
        }
        // A data do computador errada: a loja fica sabendo já na saída.
        if (!avisoBackup.isEmpty()) {
            TipoMensagemBackup = std::max(TipoMensagemBackup, 1);
            MensagemBackup += CR + CR + avisoBackup;
        }
        Sincroniza(&TInicioThread::SyncResultadoBackup);
    } catch (const std::exception& e) {
        if (BackupInterrompido()) return;
        Falha(11, QStringLiteral("Erro ao realizar o backup!") + QuebraMensagem + TextoErro(e));
    }
}

void TInicioThread::ExecutaRecarga()
{
    TQuorDB db;
    db.Progresso = NovoProgresso();
    TQuorApi api;
    api.Progresso = NovoProgresso();
    CarregaTabelas(db, api, true, true);
    // As vazias entram no resultado da recarga (AvisoResultadoRecarga), que
    // diz de cada tabela o que houve; sem um segundo aviso do mesmo assunto.
    if (!Interrompida()) ListaTabelasVazias(db, TabelasVazias);
}

bool TInicioThread::ListaTabelasVazias(TQuorDB& db, QStringList& vazias)
{
    vazias.clear();
    try {
        for (const auto& [tabela, nome] : NomesTabelas) {
            if (db.TabelaVazia(QString::fromLatin1(tabela))) vazias << QString::fromUtf8(nome);
        }
    } catch (const std::exception&) {
        // Sem como conferir (a conexão caiu): as falhas de cada tabela já foram mostradas.
        vazias.clear();
        return false;
    }
    return true;
}

void TInicioThread::AvisaTabelasVazias(TQuorDB& db)
{
    if (Interrompida()) return;
    QStringList vazias;
    if (!ListaTabelasVazias(db, vazias) || vazias.isEmpty()) return;
    TabelasVazias = vazias;
    // O aviso não segura a carga: a partida termina (e o programa atende ao
    // pedido de encerramento) com ele aberto.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        SyncTabelasVazias();
        return;
    }
    QMetaObject::invokeMethod(app, [vazias] { AvisoTabelasVazias(vazias); }, Qt::QueuedConnection);
}

// --- rotinas sincronizadas --------------------------------------------------------

void TInicioThread::SyncTitulo()
{
    if (IJanelaInicio* janela = Janela()) janela->SetTitulo(Titulo);
}

void TInicioThread::SyncPerguntaCriaBanco()
{
    if (Interrompida()) {
        CriarBancoNovo = false;
        return;
    }
    const QString CR = QuebraMensagem;
    CriarBancoNovo = Tools->Confirma(QStringLiteral("Banco de dados não encontrado"),
                                     QStringLiteral("O banco de dados \"") + BancoPerguntado + QStringLiteral("\" não existe.") +
                                         CR + CR + QStringLiteral("Criar um banco novo, vazio, nesse local?") + CR + CR +
                                         QStringLiteral("Se a loja já tem um banco, responda Não e corrija o \"Local "
                                                        "Banco\" na configuração."));
}

void TInicioThread::SyncPerguntaAtualizacao()
{
    if (Interrompida()) {
        AtualizarAgora = false;
        return;
    }
    const QString CR = QuebraMensagem;
    AtualizarAgora = Tools->Confirma(QStringLiteral("Atualização disponível"),
                                     QStringLiteral("Existe uma versão nova do sistema.") + CR +
                                         QStringLiteral("Ele será fechado e reaberto automaticamente ao final.") + CR +
                                         CR + QStringLiteral("Atualizar agora?"));
}

void TInicioThread::SyncPerguntaSenhaBanco()
{
    NovaSenhaBanco.clear();
    if (!Tools) return;
    QString senha;
    if (Tools->InputTexto(QStringLiteral("Senha nova do banco de dados"), senha, true, false, true))
        NovaSenhaBanco = senha;
}

void TInicioThread::SyncReinicia()
{
    if (IJanelaInicio* janela = Janela()) janela->ReiniciaSistema();
}

void TInicioThread::SyncErro()
{
    // O título em palavras de quem usa; o lugar do erro no programa fica no
    // Erros.log.
    const QString titulo = !TituloErro.isEmpty() ? TituloErro
                           : CodigoErro == 11    ? QStringLiteral("Backup da saída")
                                                 : QStringLiteral("Abertura do sistema");
    switch (CodigoErro) {
    case 3:
        if (IJanelaInicio* janela = Janela()) janela->FechaAoCarregar();
        if (!TituloErro.isEmpty()) {
            Tools->Erro(TituloErro, Erro);
            break;
        }
        [[fallthrough]];
    case 1: case 2: case 4: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
    case 19: case 20: case 21: case 23: case 24: case 25:
        RegistraErrosLog(Local(ClasseInicioThread, QStringLiteral("SyncErro"), __LINE__), Erro);
        Tools->Erro(titulo, QStringLiteral("Erro: ") + TextoParaACaixa(QString(), Erro));
        break;
    case 26:
        Tools->Aviso(TituloErro, Erro);
        break;
    default:
        return;
    }
    if (IJanelaInicio* janela = Janela()) janela->GuardaUltimoErro(Erro);
}

void TInicioThread::SyncTabelasVazias()
{
    AvisoTabelasVazias(TabelasVazias);
}

void TInicioThread::AvisoTabelasVazias(const QStringList& vazias)
{
    if (!Tools) return;
    const QString CR = QuebraMensagem;
    Tools->Aviso(QStringLiteral("Tabelas de referência vazias"),
                 QStringLiteral("Estas tabelas de referência estão vazias: ") + vazias.join(QStringLiteral(", ")) +
                     QStringLiteral(".") + CR + CR +
                     QStringLiteral("Elas vêm do serviço do Balvex, que não pôde ser consultado (confira a internet). "
                                    "Até lá, as buscas e listas que usam estas tabelas ficam vazias; o resto do "
                                    "sistema funciona.") +
                     CR + CR +
                     QStringLiteral("Elas são carregadas sozinhas na próxima abertura com internet, ou agora em "
                                    "Configurações > Dados > Atualizar Dados."));
}

void TInicioThread::AvisoResultadoRecarga() const
{
    if (!Tools) return;
    if (TabelasNaoBaixadas.isEmpty() && TabelasComErro.isEmpty() && TabelasVazias.isEmpty()) {
        Tools->Sucesso(QStringLiteral("Tabelas de apoio atualizadas!"));
        return;
    }
    QStringList linhas;
    // Só se diz "recarregada do arquivo deste computador" da tabela que tem
    // linhas depois da recarga: a que ficou vazia não tinha arquivo.
    QStringList recarregadas;
    for (const QString& t : TabelasNaoBaixadas)
        if (!TabelasVazias.contains(t)) recarregadas << t;
    if (!TabelasNaoBaixadas.isEmpty()) {
        linhas << QStringLiteral("O serviço do Balvex não pôde ser consultado para estas tabelas: ") +
                      TabelasNaoBaixadas.join(QStringLiteral(", ")) + QStringLiteral(".");
        if (recarregadas.size() == TabelasNaoBaixadas.size())
            linhas << QStringLiteral("Elas foram recarregadas dos arquivos que já estavam neste computador, que podem "
                                     "não ser os mais novos.");
        else if (!recarregadas.isEmpty())
            linhas << QStringLiteral("Foram recarregadas dos arquivos que já estavam neste computador, que podem não "
                                     "ser os mais novos: ") +
                          recarregadas.join(QStringLiteral(", ")) + QStringLiteral(".");
    }
    if (!TabelasVazias.isEmpty())
        linhas << QStringLiteral("Continuam vazias (não há arquivo delas neste computador): ") +
                      TabelasVazias.join(QStringLiteral(", ")) + QStringLiteral(".");
    if (!TabelasNaoBaixadas.isEmpty() || !TabelasVazias.isEmpty())
        linhas << QString() << QStringLiteral("Confira a internet e use \"Atualizar Dados\" de novo.");
    if (!TabelasComErro.isEmpty()) {
        if (!linhas.isEmpty()) linhas << QString();
        linhas << QStringLiteral("Não foram atualizadas (o erro de cada uma foi mostrado): ") +
                      TabelasComErro.join(QStringLiteral(", ")) + QStringLiteral(".");
    }
    Tools->Aviso(QStringLiteral("Atualizar dados"), linhas.join(QStringLiteral("\r\n")));
}

void TInicioThread::SyncResultadoBackup()
{
    const QString titulo = QStringLiteral("Backup da saída");
    switch (TipoMensagemBackup) {
    case 0: Tools->Sucesso(MensagemBackup); break;
    case 1: Tools->Aviso(titulo, MensagemBackup); break;
    default: Tools->Erro(titulo, MensagemBackup); break;
    }
}

IJanelaInicio* TInicioThread::Janela() const
{
    return dynamic_cast<IJanelaInicio*>(Principal.data());
}

// --- uma cópia por pasta ------------------------------------------------------------

QString TInicioThread::ArquivoTravaInstalacao()
{
    return CaminhoPrograma(QStringLiteral("Balvex.trava"));
}

bool TInicioThread::PegaTravaInstalacao(int esperaMs, std::shared_ptr<TTravaPasta>& trava)
{
    QString erro;
    trava = TTravaPasta::Pega(ArquivoTravaInstalacao(), esperaMs, [this] { return Interrompida(); }, &erro);
    if (trava) return true;
    if (Interrompida()) return false;
    if (!erro.isEmpty()) {
        // A pasta não aceita o arquivo de trava (só leitura): a partida segue
        // como antes, sem a guarda contra uma segunda cópia.
        RegistraErrosLog(QStringLiteral("TInicioThread - PegaTravaInstalacao"),
                         QStringLiteral("Arquivo de trava ") + ArquivoTravaInstalacao() +
                             QStringLiteral(" não abriu: ") + erro);
        return true;
    }
    const QString CR = QuebraMensagem;
    const QString pasta = QDir::toNativeSeparators(PastaPrograma());
    TituloErro = QStringLiteral("O Balvex já está aberto");
    Falha(3, QStringLiteral("O Balvex já está aberto nesta pasta (") + pasta + QStringLiteral(").") + CR + CR +
                 QStringLiteral("Use a janela que já está aberta (procure-a na barra de tarefas). Se ela "
                                "estiver fechando (o backup da saída), espere ela sumir e abra o sistema de "
                                "novo.") + CR + CR +
                 QStringLiteral("Esta abertura não mexeu em nada."));
    return false;
}

// --- vigia da primeira resposta do banco ---------------------------------------------

void TInicioThread::DefinePrazoServico(int ms)
{
    g_prazoServico.store(ms);
}

int TInicioThread::PrazoServicoMs()
{
    const int ms = g_prazoServico.load();
    return ms > 0 ? ms : PrazoServicoPadraoMs;
}

void TInicioThread::DefinePrazoPrimeiraConexao(int ms)
{
    g_prazoPrimeiraConexao.store(ms);
}

int TInicioThread::PrazoPrimeiraConexaoMs()
{
    const int ms = g_prazoPrimeiraConexao.load();
    return ms > 0 ? ms : PrazoPrimeiraConexaoPadraoMs;
}

QString TInicioThread::AvisoBancoSemResposta(int tipoConexao, const QString& servidor, int segundos)
{
    const QString CR = QuebraMensagem;
    QString texto = QStringLiteral("O banco de dados não respondeu em ") + QString::number(segundos) +
                    QStringLiteral(" segundos: a abertura do sistema está parada esperando por ele.") + CR + CR;
    if (tipoConexao >= 2)
        texto += QStringLiteral("Confira se o servidor do banco (") + servidor +
                 QStringLiteral(") está ligado e na rede. Se estiver, reinicie este computador: ");
    else
        texto += QStringLiteral("Reinicie o computador: ");
    texto += QStringLiteral("um programa do Firebird que parou no meio pode ter deixado presa a área de travas do "
                            "banco nesta máquina, e só o reinício a libera.") + CR + CR +
             QStringLiteral("Enquanto isso o sistema continua esperando: se o banco responder, a abertura segue "
                            "sozinha. Se o problema voltar depois de reiniciar, chame o suporte.");
    return texto;
}

void TInicioThread::ArmaVigia()
{
    m_vigiaAnexos.store(AnexosRespondidos());
    m_vigiaDesde.store(Instante());
}

bool TInicioThread::EsperandoPrimeiraConexao() const
{
    return m_naPrimeiraConexao.load() && AnexosRespondidos() == m_vigiaAnexos.load();
}

void TInicioThread::DesarmaVigia()
{
    m_vigiaDesde.store(-1);
}

void TInicioThread::ConfereVigia()
{
    const qint64 desde = m_vigiaDesde.load();
    if (desde < 0 || m_vigiaAvisou.load() || Interrompida()) return;
    // O banco respondeu (a criação das tabelas que vem depois pode demorar).
    if (AnexosRespondidos() != m_vigiaAnexos.load()) return;
    const int prazo = PrazoPrimeiraConexaoMs();
    if (Instante() - desde < prazo) return;
    m_vigiaAvisou.store(true);
    const QString texto = AvisoBancoSemResposta(m_vigiaTipo, m_vigiaServidor, (prazo + 999) / 1000);
    if (!qEnvironmentVariableIsEmpty("BALVEX_AVISA_CARGA")) {
        std::fprintf(stderr, "aviso na partida: %s\n", qPrintable(QString(texto).replace(QuebraMensagem, QStringLiteral(" "))));
        std::fflush(stderr);
    }
    // O aviso não segura nada: a partida continua esperando o banco.
    if (Tools) Tools->Aviso(QStringLiteral("O banco de dados não responde"), texto);
}
