#include "app/thread.inicio.h"
#include <cstdio>

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "app/QuorSinais.h"
#include "bridge/QuorDoxNF.h"
#include "data/QuorSemDialogos.h"
#include "data/QuorApi.h"
#include "data/QuorDB.h"
#include "data/QuorDBReferencia.h"
#include "data/QuorEstacao.h"
#include "platform/ArquivoPrivado.h"
#include "data/FirebirdCliente.h"
#include "platform/ArquivosFirebird.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

namespace {

const QString ClasseInicioThread = QStringLiteral("TInicioThread");

// Tabelas de referência: download, carregador, condição extra, código e texto do erro.
struct TTabelaReferencia {
    const char* Tabela;
    bool (TQuorApi::*Baixa)();
    bool (*Cria)(TQuorDB&);
    const char* ColunaExtra; // recarrega quando essa coluna não tem valor
    int Codigo;
    const char* Erro;
};

const TTabelaReferencia TabelasReferencia[] = {
    {"MUNICIPIOS", &TQuorApi::BaixaMunicipios, &CriaMunicipios, nullptr, 4, "Erro ao criar municípos!"},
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

} // namespace

// --- TInicioThread --------------------------------------------------------------

TInicioThread::TInicioThread(int modo, QObject* dono)
    : QThread(dono)
    , Modo(modo)
{
    setStackSize(TamanhoPilha);
    // Termina: o tratador do criador e depois a liberação, na thread da interface.
    connect(this, &QThread::finished, this, [this] {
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
        std::fprintf(stderr, "falha na partida: %s\n", qPrintable(QString(erro).replace(QuebraMensagem, QStringLiteral(" "))));
        std::fflush(stderr);
    }
    Sincroniza(&TInicioThread::SyncErro);
}

void TInicioThread::ExecutaInicio()
{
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

    // 3. Oferta de atualização.
    if (primeiroDoDia) {
        try {
            TQuorApi api;
            api.Progresso = NovoProgresso();
            if (api.ExisteAtualizacao()) {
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
        try {
            QString retorno;
            db.CriarBanco(retorno);
        } catch (const std::exception& e) {
            Falha(2, QStringLiteral("Erro ao criar banco de dados firebird!") + QuebraMensagem + TextoErro(e));
        }
    }

    if (Interrompida()) return;

    // 8. Conexão, estrutura e título.
    try {
        QString versao;
        db.VersaoFirebird(versao);
        Titulo = QStringLiteral("Velmarde Balvex 2027 - Versão: ") + Tools->VersaoSistema() +
                 QStringLiteral(" - Firebird: ") + versao;
        Sincroniza(&TInicioThread::SyncTitulo);
    } catch (const EBancoEmUso& e) {
        // Segunda estação num banco embarcado: a mensagem diz o que fazer.
        TituloErro = QStringLiteral("Banco de dados em uso");
        Falha(3, TextoErro(e));
        return;
    } catch (const std::exception& e) {
        Falha(3, QStringLiteral("Erro ao conectar ao banco de dados ") + Config->GetLocalBanco() + QStringLiteral("!") +
                     QuebraMensagem + TextoErro(e));
        return;
    }
    // A primeira conexão pôs os tratadores de sinal da biblioteca do Firebird
    // (que derrubam as conexões no meio do passo): os do programa voltam.
    TSinaisEncerramento::Reinstala();
    if (Interrompida()) return;

    // 9. Configurações da empresa (uma falha escapa).
    Config->CarregaConfig();

    // Esta estação no banco (o dono das notas que ela faz). Sem o registro o
    // programa segue: as mensagens citam a estação pelo identificador.
    try {
        RegistraEstacao(db);
    } catch (const std::exception& e) {
        RegistraErrosLog(QStringLiteral("Registro da estação"), TextoErro(e));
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
    api.Progresso = NovoProgresso();
    CarregaTabelas(db, api, primeiroDoDia, false);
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

void TInicioThread::CarregaTabelas(TQuorDB& db, TQuorApi& api, bool verificar, bool forcar)
{
    // Só o terminal 1 põe no banco compartilhado os arquivos novos baixados.
    const bool podeAtualizar = forcar || Config->GetTerminal() <= 1;
    for (const TTabelaReferencia& t : TabelasReferencia) {
        if (Interrompida()) return;
        try {
            bool recarrega = false;
            if (verificar && (api.*t.Baixa)() && podeAtualizar) {
                recarrega = true;
            } else if (forcar) {
                recarrega = true;
            } else {
                const QString tabela = QString::fromLatin1(t.Tabela);
                recarrega = db.TabelaVazia(tabela) ||
                            (t.ColunaExtra && db.ColunaVazia(tabela, QString::fromLatin1(t.ColunaExtra)));
            }
            if (recarrega) t.Cria(db);
        } catch (const std::exception& e) {
            Falha(t.Codigo, QString::fromUtf8(t.Erro) + QuebraMensagem + TextoErro(e));
        }
    }
}

void TInicioThread::ExecutaBackup()
{
    try {
        QString erroLocal, erroOnline;
        bool okLocal = false, okOnline = false;
        const bool online = Config->GetBackupOnline() && int(Config->GetTipoConexao()) < 2;
        try {
            TQuorDB db;
            db.Progresso = NovoProgresso();
            try {
                okLocal = db.BackupLocal();
            } catch (const std::exception& e) {
                okLocal = false;
                erroLocal = TextoErro(e);
            }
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
            TipoMensagemBackup = 2;
            MensagemBackup = (online ? QStringLiteral("Backup local: FALHOU!") : QStringLiteral("O backup falhou!")) + CR +
                             erroLocal;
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
    AvisaTabelasVazias(db);
}

void TInicioThread::AvisaTabelasVazias(TQuorDB& db)
{
    if (Interrompida()) return;
    QStringList vazias;
    try {
        for (const auto& [tabela, nome] : NomesTabelas) {
            if (db.TabelaVazia(QString::fromLatin1(tabela))) vazias << QString::fromUtf8(nome);
        }
    } catch (const std::exception&) {
        // Sem como conferir (a conexão caiu): as falhas de cada tabela já foram mostradas.
        return;
    }
    if (vazias.isEmpty()) return;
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

void TInicioThread::SyncReinicia()
{
    if (IJanelaInicio* janela = Janela()) janela->ReiniciaSistema();
}

void TInicioThread::SyncErro()
{
    switch (CodigoErro) {
    case 3:
        if (IJanelaInicio* janela = Janela()) janela->FechaAoCarregar();
        if (!TituloErro.isEmpty())
            Tools->Erro(TituloErro, Erro);
        else
            Tools->Erro(Local(ClasseInicioThread, QStringLiteral("SyncErro"), __LINE__), QStringLiteral("Erro: ") + Erro);
        break;
    case 1: case 2: case 4: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
    case 19: case 20: case 21: case 23: case 24: case 25:
        Tools->Erro(Local(ClasseInicioThread, QStringLiteral("SyncErro"), __LINE__), QStringLiteral("Erro: ") + Erro);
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

void TInicioThread::SyncResultadoBackup()
{
    const QString local = Local(ClasseInicioThread, QStringLiteral("SyncResultadoBackup"), __LINE__);
    switch (TipoMensagemBackup) {
    case 0: Tools->Sucesso(MensagemBackup); break;
    case 1: Tools->Aviso(local, MensagemBackup); break;
    default: Tools->Erro(local, MensagemBackup); break;
    }
}

IJanelaInicio* TInicioThread::Janela() const
{
    return dynamic_cast<IJanelaInicio*>(Principal.data());
}
