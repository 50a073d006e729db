// Carregadores das tabelas de referência a partir dos arquivos de ".\data".
#include "data/QuorDBReferencia.h"

#include "data/QuorCore.h"
#include "data/QuorProgresso.h"
#include "data/QuorTypes.h"
#include "data/LeitorCSV.h"
#include "data/QuorApi.h"
#include "data/QuorDB.h"
#include "data/FirebirdCliente.h"
#include "platform/PastaPrograma.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <functional>

namespace {

const QString CR = QuebraMensagem;

using TValores = QList<QPair<QString, TValorBanco>>;

// Uma linha pronta para gravar; vazia (sem valores) = linha pulada.
struct TLinhaPreparada {
    bool Pula = false;
    QString Detalhe;
    TValores Valores;
};

struct TCarga {
    QString Metodo;        // nome do carregador (texto de localização)
    QString Tabela;
    QString Arquivo;       // ".\data\..."
    QString TituloCarga;
    QString TituloFalta;
    QString Frase;         // "Erro ao criar tabela ...!"
    QString SQL;
    TOpcoesCSV Opcoes;
    bool Linhas = false;   // arquivo lido como linhas simples (sem cabeçalho)
    bool Apaga = true;     // as linhas antigas saem (na mesma transação)
    bool (TQuorApi::*Baixa)() = nullptr;
    // Confere o arquivo antes de qualquer gravação; levanta a própria mensagem.
    std::function<void(const QList<QStringList>&)> Confere;
    std::function<TLinhaPreparada(const QStringList&)> Prepara;
};

QString Limpa(const QString& texto, bool maiusculo = false, int tamanho = 0)
{
    return Tools->LimpaTexto(texto, maiusculo, tamanho);
}

// Os primeiros n caracteres (pontos de código, não unidades UTF-16).
QString Corta(const QString& texto, int n)
{
    if (texto.size() <= n) return texto;
    qsizetype i = 0;
    int contados = 0;
    while (i < texto.size() && contados < n) {
        i += (texto.at(i).isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) ? 2 : 1;
        ++contados;
    }
    return texto.left(i);
}

int Inteiro(const QString& texto, const QString& campo)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok) throw EQuor(campo + QStringLiteral(" não é um número inteiro válido: '") + texto + QStringLiteral("'"));
    return v;
}

// Número com "." decimal e "," de milhar.
std::optional<Currency> Decimal(const QString& texto)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char(','));
    return Currency::DeTexto(t, QLatin1Char('.'));
}

Currency DecimalObrigatorio(const QString& texto, const QString& campo)
{
    const std::optional<Currency> v = Decimal(texto);
    if (!v) throw EQuor(campo + QStringLiteral(" não é um número válido: '") + texto + QStringLiteral("'"));
    return *v;
}

// Comparação sem distinção de maiúsculas só nas letras ASCII.
bool IgualASCII(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

void Reporta(TQuorDB& db, int total, int posicao, const QString& titulo, const QString& texto)
{
    if (db.Progresso) db.Progresso->Atualiza(total, posicao, titulo, texto);
}

// Linhas de um arquivo de texto simples (Contabilidade.txt).
QList<QStringList> LeLinhas(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        throw EQuor(QStringLiteral("Não foi possível ler o arquivo ") + caminho + QStringLiteral(": ") + f.errorString());
    }
    QByteArray dados = f.readAll();
    if (dados.startsWith("\xEF\xBB\xBF")) dados.remove(0, 3);
    QString texto = QString::fromUtf8(dados);
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    QList<QStringList> r;
    r.reserve(linhas.size());
    for (const QString& l : linhas) r << QStringList{l};
    return r;
}

// Garante a tabela de municípios que acompanha o programa quando o arquivo falta.
// Grava a tabela que o programa leva consigo no arquivo que falta em ".\data".
void GravaArquivoPadrao(const QString& caminho, const QByteArray& dados)
{
    if (!QDir().mkpath(QFileInfo(caminho).path())) return;
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return;
    if (f.write(dados) != dados.size()) {
        f.cancelWriting();
        return;
    }
    f.commit();
}

// Quanto uma estação espera outra que carrega a mesma tabela (uma carga
// grande numa máquina ocupada leva bem mais que a espera de uma trava, e com
// três ou mais estações abrindo juntas cada carga divide a máquina com as
// outras). O prazo só é passado por uma carga presa: uma estação que cai
// solta a tabela na hora (o servidor desfaz a transação dela).
constexpr qint64 EsperaCargaOutraEstacaoMs = 600000;

// A gravação esbarrou nas linhas que outra transação grava agora (a mesma
// chave, ainda sem confirmar ou recém-confirmada).
bool OutraEstacaoGravando(const std::exception& e)
{
    if (TQuorDB::ConflitoDeBloqueio(e)) return true;
    if (const auto* b = dynamic_cast<const EBanco*>(&e);
        b && (b->TemCodigo(CodigoFirebird::ViolacaoUnica) || b->TemCodigo(CodigoFirebird::ValorRepetido)))
        return true;
    const QString texto = TextoErro(e);
    return texto.contains(QString::number(CodigoFirebird::ViolacaoUnica)) ||
           texto.contains(QString::number(CodigoFirebird::ValorRepetido));
}

// O arquivo que falta é pedido ao serviço por quem chama (api): na partida,
// o serviço dela, com o prazo único de todos os pedidos da partida (acabado
// ele, nenhum pedido sai e a tabela fica vazia até a próxima carga); sem
// ele, por um serviço só desta carga (a recarga pedida na tela, que a loja
// espera de propósito).
bool Carrega(TQuorDB& db, const TCarga& c, TQuorApi* servico)
{
    const QString caminho = CaminhoPrograma(c.Arquivo);
    if (!QFileInfo::exists(caminho)) {
        Reporta(db, 100, 0, c.TituloFalta, QStringLiteral("Tentando baixar do servidor..."));
        bool baixou = false;
        if (servico) {
            baixou = (servico->*c.Baixa)();
        } else {
            TQuorApi api;
            api.Progresso = db.Progresso;
            baixou = (api.*c.Baixa)();
        }
        // Deixa a mensagem à vista de quem acompanha a carga.
        if (baixou && db.Progresso) QThread::msleep(3000);
        // Sem arquivo nada muda na tabela.
        if (!QFileInfo::exists(caminho)) return false;
    }

    QList<QStringList> linhas;
    try {
        if (c.Linhas) {
            linhas = LeLinhas(caminho);
        } else {
            QString erro;
            if (!LeArquivoCSV(caminho, c.Opcoes, linhas, erro)) throw EQuor(erro);
        }
    } catch (const std::exception& e) {
        throw EQuor(LocalQuorDB(c.Metodo, __LINE__) + CR + c.Frase + CR + QStringLiteral("Erro: ") + TextoErro(e));
    }
    if (c.Confere) c.Confere(linhas);

    QElapsedTimer espera;
    espera.start();
    for (;;) {
        try {
            TTransacao transacao(db);
            if (c.Apaga) {
                db.Query.Close();
                db.Query.SetSQL(QStringLiteral("DELETE FROM ") + c.Tabela);
                db.Query.ExecSQL();
            }
            const int total = int(linhas.size());
            for (int i = c.Linhas ? 0 : 1; i < total; ++i) {
                const TLinhaPreparada p = c.Prepara(linhas.at(i));
                if (p.Pula) continue;
                Reporta(db, total, i, c.TituloCarga, p.Detalhe);
                db.Query.Close();
                db.Query.SetSQL(c.SQL);
                for (const auto& v : p.Valores) db.Query.ParamByName(v.first).SetValor(v.second);
                db.Query.ExecSQL();
            }
            transacao.Confirma();
            break;
        } catch (const std::exception& e) {
            // Outra estação carregando a mesma tabela agora (duas estações
            // abrindo juntas um banco novo): espera a carga dela, no prazo; a
            // tabela que ela gravou vale para esta, e a que ela desfez é
            // carregada de novo aqui.
            // A tabela que ela gravou vale para esta também depois do prazo
            // (a carga dela pode ter levado mais que o prazo, e a desta
            // esbarrou nas linhas já confirmadas): só uma tabela que segue
            // vazia depois do prazo vira erro.
            if (OutraEstacaoGravando(e)) {
                const bool noPrazo = espera.elapsed() < EsperaCargaOutraEstacaoMs;
                if (noPrazo) QThread::msleep(250);
                bool vazia = true;
                try {
                    vazia = db.TabelaVazia(c.Tabela);
                    db.Query.Close();
                    db.Conexao.Commit();
                } catch (const std::exception&) {
                    DesfazTransacao(db);
                }
                if (!vazia) return false;
                if (noPrazo) continue;
            }
            throw EQuor(LocalQuorDB(c.Metodo, __LINE__) + CR + c.Frase + CR + QStringLiteral("Erro: ") + TextoErro(e));
        }
    }
    // A limpeza do cache das listas (municípios, cClassTrib, CFOP, CENQ_IPI,
    // contabilidades) fica com os preenchedores de combos quando existirem.
    return true;
}

TValorBanco Texto(const QString& v) { return TValorBanco::DeTexto(v); }

TLinhaPreparada PreparaMunicipio(const QStringList& l)
{
    TLinhaPreparada p;
    const QString nome = Limpa(ColunaCSV(l, 1), true);
    p.Detalhe = nome;
    p.Valores = {{QStringLiteral("CODIGO"), TValorBanco::DeInteiro(Inteiro(ColunaCSV(l, 0), QStringLiteral("CODIGO")))},
                 {QStringLiteral("NOME"), Texto(nome)},
                 {QStringLiteral("UF"), Texto(ColunaCSV(l, 2))}};
    return p;
}

TLinhaPreparada PreparaCFOP(const QStringList& l)
{
    TLinhaPreparada p;
    const QString descr = Corta(Limpa(ColunaCSV(l, 1)), 256);
    p.Detalhe = descr;
    p.Valores = {{QStringLiteral("COD"), TValorBanco::DeInteiro(Inteiro(ColunaCSV(l, 0), QStringLiteral("COD")))},
                 {QStringLiteral("DESCR"), Texto(descr)}};
    return p;
}

// --- Tabelas que o programa leva consigo -------------------------------------

// Uma tabela que vai dentro do programa e o arquivo de ".\data" dela.
struct TTabelaDoPrograma {
    QString Tabela;
    QString Arquivo;
    QByteArray (*Dados)();
    // Por chave: códigos novos entram, os títulos mudam, o resto fica.
    QString SQL;
    TLinhaPreparada (*Prepara)(const QStringList&);
    QString Frase;
};

const TTabelaDoPrograma& CFOPDoPrograma()
{
    static const TTabelaDoPrograma t{QStringLiteral("CFOP"), QStringLiteral(".\\data\\CFOP.txt"), &CFOPPadrao,
                                     QStringLiteral("UPDATE OR INSERT INTO CFOP(COD, DESCR) VALUES(:COD, :DESCR) "
                                                    "MATCHING(COD)"),
                                     &PreparaCFOP, QStringLiteral("Erro ao atualizar a tabela CFOP!")};
    return t;
}

const TTabelaDoPrograma& MunicipiosDoPrograma()
{
    static const TTabelaDoPrograma t{
        QStringLiteral("MUNICIPIOS"), QStringLiteral(".\\data\\municipios.csv"), &MunicipiosPadrao,
        QStringLiteral("UPDATE OR INSERT INTO MUNICIPIOS(CODIGO, NOME, UF) VALUES(:CODIGO, :NOME, :UF) "
                       "MATCHING(CODIGO)"),
        &PreparaMunicipio, QStringLiteral("Erro ao atualizar a tabela de municípios!")};
    return t;
}

// A data em que o programa foi instalado ou atualizado (a do executável).
QDateTime InstalacaoDoPrograma()
{
    if (!QCoreApplication::instance()) return QDateTime();
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.exists() ? exe.lastModified() : QDateTime();
}

// O arquivo de ".\data" de uma tabela que o programa leva: quando falta, ou
// quando é mais velho que o programa (de uma versão anterior, ou de um
// download de antes da atualização) e difere da tabela do programa, ele é
// regravado com ela. Um arquivo baixado depois da atualização fica.
void RenovaArquivoDoPrograma(const TTabelaDoPrograma& t)
{
    const QString caminho = CaminhoPrograma(t.Arquivo);
    const QFileInfo info(caminho);
    if (info.exists()) {
        const QDateTime programa = InstalacaoDoPrograma();
        if (!programa.isValid() || info.lastModified() >= programa) return;
        QFile f(caminho);
        if (f.open(QIODevice::ReadOnly) && f.readAll() == t.Dados()) return;
    }
    GravaArquivoPadrao(caminho, t.Dados());
}

// A versão da tabela do programa que o banco já recebeu fica no CONFIG.
QString CampoVersao(const TTabelaDoPrograma& t) { return QStringLiteral("TABELA DO PROGRAMA ") + t.Tabela; }

QString VersaoDoPrograma(const TTabelaDoPrograma& t)
{
    return QString::fromLatin1(QCryptographicHash::hash(t.Dados(), QCryptographicHash::Sha1).toHex());
}

// Carregada do arquivo igual à tabela do programa: o banco já a tem toda.
bool CarregaDoPrograma(TQuorDB& db, const TTabelaDoPrograma& t, const TCarga& c, TQuorApi* api)
{
    if (!Carrega(db, c, api)) return false;
    QFile f(CaminhoPrograma(t.Arquivo));
    if (f.open(QIODevice::ReadOnly) && f.readAll() == t.Dados()) db.setConfig(CampoVersao(t), VersaoDoPrograma(t));
    return true;
}

// Põe no banco as linhas da tabela do programa que ainda não chegaram a ele
// (uma vez por versão da tabela): códigos novos entram e os títulos mudam,
// sem apagar as linhas que só o banco tem. As linhas e a marca da versão vão
// na mesma transação. Outra estação fazendo o mesmo agora: fica com ela.
bool MesclaTabelaDoPrograma(TQuorDB& db, const TTabelaDoPrograma& t)
{
    RenovaArquivoDoPrograma(t);
    const QString versao = VersaoDoPrograma(t);
    QString gravada;
    db.getConfig(CampoVersao(t), gravada);
    if (gravada == versao) return false;
    // Tabela vazia: a carga do arquivo é que a enche (e ela não marca nada).
    if (db.TabelaVazia(t.Tabela)) return false;

    const QList<QStringList> linhas = LeCSV(t.Dados());
    try {
        TTransacao transacao(db);
        for (int i = 1; i < linhas.size(); ++i) {
            const TLinhaPreparada p = t.Prepara(linhas.at(i));
            if (p.Pula) continue;
            db.Query.Close();
            db.Query.SetSQL(t.SQL);
            for (const auto& v : p.Valores) db.Query.ParamByName(v.first).SetValor(v.second);
            db.Query.ExecSQL();
        }
        db.Query.Close();
        db.Query.SetSQL(QStringLiteral("UPDATE OR INSERT INTO CONFIG(CAMPO, VALOR) VALUES(:CAMPO, :VALOR) "
                                       "MATCHING (CAMPO)"));
        db.Query.ParamByName(QStringLiteral("CAMPO")).SetString(CampoVersao(t));
        db.Query.ParamByName(QStringLiteral("VALOR")).SetString(versao);
        db.Query.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        if (OutraEstacaoGravando(e)) return false;
        throw EQuor(LocalQuorDB(QStringLiteral("AtualizaTabelasDoPrograma"), __LINE__) + CR + t.Frase + CR +
                    QStringLiteral("Erro: ") + TextoErro(e));
    }
    return true;
}

}  // namespace

void AtualizaTabelasDoPrograma(TQuorDB& db)
{
    for (const TTabelaDoPrograma* t : {&MunicipiosDoPrograma(), &CFOPDoPrograma()}) MesclaTabelaDoPrograma(db, *t);
}

// ---------------------------------------------------------------------------

bool CriaMunicipios(TQuorDB& db, TQuorApi* api)
{
    const QString arquivo = MunicipiosDoPrograma().Arquivo;
    RenovaArquivoDoPrograma(MunicipiosDoPrograma());
    TCarga c;
    c.Metodo = QStringLiteral("CriaMunicipios");
    c.Tabela = QStringLiteral("MUNICIPIOS");
    c.Arquivo = arquivo;
    c.TituloCarga = QStringLiteral("Criando Municípios...");
    c.TituloFalta = QStringLiteral("Arquivo de Municípios não encontrado em .\\data\\municipios.csv!");
    c.Frase = QStringLiteral("Erro ao criar tabela municípios!");
    c.SQL = QStringLiteral("INSERT INTO MUNICIPIOS(CODIGO, NOME, UF) VALUES(:CODIGO, :NOME, :UF)");
    c.Baixa = &TQuorApi::BaixaMunicipios;
    c.Prepara = &PreparaMunicipio;
    return CarregaDoPrograma(db, MunicipiosDoPrograma(), c, api);
}

bool CriaNCM(TQuorDB& db, TQuorApi* api)
{
    TCarga c;
    c.Metodo = QStringLiteral("CriaNCM");
    c.Tabela = QStringLiteral("NCM");
    c.Arquivo = QStringLiteral(".\\data\\NCMs.txt");
    c.TituloCarga = QStringLiteral("Criando NCMs...");
    c.TituloFalta = QStringLiteral("Arquivo de NCM não encontrado em .\\data\\NCMs.txt!");
    c.Frase = QStringLiteral("Erro ao criar tabela NCM!");
    c.SQL = QStringLiteral("INSERT INTO NCM(COD, DESCR) VALUES(:COD, :DESCR)");
    c.Opcoes.ComAspas = false;
    c.Baixa = &TQuorApi::BaixaNCM;
    c.Prepara = [](const QStringList& l) {
        TLinhaPreparada p;
        const QString cod = ColunaCSV(l, 0);
        if (cod.size() != 8) {
            p.Pula = true;
            return p;
        }
        // Descrição com ";" vem partida em colunas: junta de novo (as cinco
        // últimas colunas ficam de fora).
        QString descr = ColunaCSV(l, 1);
        if (l.size() > 7) {
            for (int j = 2; j <= int(l.size()) - 6; ++j) descr += QLatin1Char(';') + l.at(j);
        }
        descr = Corta(Limpa(descr), 256);
        p.Detalhe = descr;
        p.Valores = {{QStringLiteral("COD"), Texto(cod)}, {QStringLiteral("DESCR"), Texto(descr)}};
        return p;
    };
    return Carrega(db, c, api);
}

bool CriaIBPT(TQuorDB& db, TQuorApi* api)
{
    TCarga c;
    c.Metodo = QStringLiteral("CriaIBPT");
    c.Tabela = QStringLiteral("IBPT");
    c.Arquivo = QStringLiteral(".\\data\\ibpt.csv");
    c.TituloCarga = QStringLiteral("Criando IBPT...");
    c.TituloFalta = QStringLiteral("Arquivo de IBPT não encontrado em .\\data\\ibpt.csv!");
    c.Frase = QStringLiteral("Erro ao criar tabela IBPT!");
    c.SQL = QStringLiteral("UPDATE OR INSERT INTO IBPT(NCM, DESCR, FED, EST) VALUES(:NCM, :DESCR, :FED, :EST) MATCHING(NCM)");
    c.Baixa = &TQuorApi::BaixaIBPT;
    c.Prepara = [](const QStringList& l) {
        TLinhaPreparada p;
        const QString ncm = ColunaCSV(l, 0);
        if (ncm.size() != 8) {
            p.Pula = true;
            return p;
        }
        const QString descr = Corta(Limpa(ColunaCSV(l, 3)), 256);
        p.Detalhe = descr;
        p.Valores = {{QStringLiteral("NCM"), Texto(ncm)},
                     {QStringLiteral("DESCR"), Texto(descr)},
                     {QStringLiteral("FED"), TValorBanco::DeCurrency(DecimalObrigatorio(ColunaCSV(l, 4), QStringLiteral("FED")))},
                     {QStringLiteral("EST"), TValorBanco::DeCurrency(DecimalObrigatorio(ColunaCSV(l, 6), QStringLiteral("EST")))}};
        return p;
    };
    return Carrega(db, c, api);
}

bool CriaCEST(TQuorDB& db, TQuorApi* api)
{
    TCarga c;
    c.Metodo = QStringLiteral("CriaCEST");
    c.Tabela = QStringLiteral("CEST");
    c.Arquivo = QStringLiteral(".\\data\\cest.csv");
    c.TituloCarga = QStringLiteral("Criando CEST...");
    c.TituloFalta = QStringLiteral("Arquivo de CESTs não encontrado em .\\data\\cest.csv!");
    c.Frase = QStringLiteral("Erro ao criar tabela CEST!");
    c.SQL = QStringLiteral("INSERT INTO CEST(COD, DESCR, NCM) VALUES(:COD, :DESCR, :NCM)");
    c.Opcoes.ComAspas = false;
    c.Baixa = &TQuorApi::BaixaCEST;
    c.Prepara = [](const QStringList& l) {
        TLinhaPreparada p;
        const QString descr = Corta(Limpa(ColunaCSV(l, 1)), 256);
        p.Detalhe = descr;
        p.Valores = {{QStringLiteral("COD"), Texto(ColunaCSV(l, 0))},
                     {QStringLiteral("DESCR"), Texto(descr)},
                     {QStringLiteral("NCM"), Texto(Corta(Limpa(ColunaCSV(l, 2)), 100))}};
        return p;
    };
    return Carrega(db, c, api);
}

bool CriaANP(TQuorDB& db, TQuorApi* api)
{
    TCarga c;
    c.Metodo = QStringLiteral("CriaANP");
    c.Tabela = QStringLiteral("ANP");
    c.Arquivo = QStringLiteral(".\\data\\anp.csv");
    c.TituloCarga = QStringLiteral("Criando ANP...");
    c.TituloFalta = QStringLiteral("Arquivo de ANP não encontrado em .\\data\\anp.csv!");
    c.Frase = QStringLiteral("Erro ao criar tabela ANP!");
    c.SQL = QStringLiteral("UPDATE OR INSERT INTO ANP(COD, DESCR) VALUES(:COD, :DESCR) MATCHING(COD)");
    c.Baixa = &TQuorApi::BaixaANP;
    // Mesmas colunas da CFOP: código e descrição.
    c.Prepara = PreparaCFOP;
    return Carrega(db, c, api);
}

bool CriaCBENEF(TQuorDB& db, TQuorApi* api)
{
    TCarga c;
    c.Metodo = QStringLiteral("CriaCBENEF");
    c.Tabela = QStringLiteral("CBENEF");
    c.Arquivo = QStringLiteral(".\\data\\cbenef.txt");
    c.TituloCarga = QStringLiteral("Criando CBENEF...");
    c.TituloFalta = QStringLiteral("Arquivo de CBENEFs não encontrado em .\\data\\cbenef.txt!");
    c.Frase = QStringLiteral("Erro ao criar tabela CBENEF!");
    c.SQL = QStringLiteral("INSERT INTO CBENEF(COD, CSTS) VALUES(:COD, :CSTS)");
    c.Baixa = &TQuorApi::BaixaCBENEF;
    c.Prepara = [](const QStringList& l) {
        TLinhaPreparada p;
        const QString csts = Corta(Limpa(ColunaCSV(l, 1), true), 22);
        p.Detalhe = csts;
        p.Valores = {{QStringLiteral("COD"), Texto(ColunaCSV(l, 0))}, {QStringLiteral("CSTS"), Texto(csts)}};
        return p;
    };
    return Carrega(db, c, api);
}

bool CriaCFOP(TQuorDB& db, TQuorApi* api)
{
    // A tabela oficial vai com o programa: sem o arquivo (instalação nova,
    // sem rede) ou com um arquivo mais velho que o programa, a dela; o
    // serviço só a troca por uma mais nova.
    const QString arquivo = CFOPDoPrograma().Arquivo;
    RenovaArquivoDoPrograma(CFOPDoPrograma());
    TCarga c;
    c.Metodo = QStringLiteral("CriaCFOP");
    c.Tabela = QStringLiteral("CFOP");
    c.Arquivo = arquivo;
    c.TituloCarga = QStringLiteral("Criando CFOP...");
    c.TituloFalta = QStringLiteral("Arquivo de CFOPs não encontrado em .\\data\\CFOP.txt!");
    c.Frase = QStringLiteral("Erro ao criar tabela CFOP!");
    c.SQL = QStringLiteral("INSERT INTO CFOP(COD, DESCR) VALUES(:COD, :DESCR)");
    c.Baixa = &TQuorApi::BaixaCFOP;
    c.Prepara = &PreparaCFOP;
    return CarregaDoPrograma(db, CFOPDoPrograma(), c, api);
}

bool CriaCENQ_IPI(TQuorDB& db, TQuorApi* api)
{
    TCarga c;
    c.Metodo = QStringLiteral("CriaCENQ_IPI");
    c.Tabela = QStringLiteral("CENQ_IPI");
    c.Arquivo = QStringLiteral(".\\data\\cEnq_IPI.csv");
    c.TituloCarga = QStringLiteral("Criando CENQ_IPI...");
    c.TituloFalta = QStringLiteral("Arquivo de CENQ_IPI não encontrado em .\\data\\cEnq_IPI.csv!");
    c.Frase = QStringLiteral("Erro ao criar tabela CENQ_IPI!");
    c.SQL = QStringLiteral("INSERT INTO CENQ_IPI(COD, GRUPO, CST_COMPATIVEL, DESCR) "
                           "VALUES(:COD, :GRUPO, :CST_COMPATIVEL, :DESCR)");
    c.Baixa = &TQuorApi::BaixaCENQ_IPI;
    c.Prepara = [](const QStringList& l) {
        TLinhaPreparada p;
        const QString descr = Corta(Limpa(ColunaCSV(l, 3)), 524);
        p.Detalhe = descr;
        p.Valores = {{QStringLiteral("COD"), Texto(Corta(ColunaCSV(l, 0).trimmed(), 3))},
                     {QStringLiteral("GRUPO"), Texto(Corta(ColunaCSV(l, 1).trimmed(), 10))},
                     {QStringLiteral("CST_COMPATIVEL"), Texto(Corta(ColunaCSV(l, 2).trimmed(), 30))},
                     {QStringLiteral("DESCR"), Texto(descr)}};
        return p;
    };
    return Carrega(db, c, api);
}

bool CriaCCLASSTRIB(TQuorDB& db, TQuorApi* api)
{
    // Colunas achadas pelo título no cabeçalho (-1 = não está).
    struct TColunas {
        int CST = -1, COD = -1, DESCR = -1, PredIBS = -1, PredCBS = -1, NFE = -1, NFCE = -1, CTE = -1, CTEOS = -1;
    };
    auto colunas = std::make_shared<TColunas>();

    TCarga c;
    c.Metodo = QStringLiteral("CriaCCLASSTRIB");
    c.Tabela = QStringLiteral("CCLASSTRIB");
    c.Arquivo = QStringLiteral(".\\data\\cclasstrib.csv");
    c.TituloCarga = QStringLiteral("Criando cClassTrib...");
    c.TituloFalta = QStringLiteral("Arquivo de cClassTrib não encontrado em .\\data\\cclasstrib.csv!");
    c.Frase = QStringLiteral("Erro ao criar tabela CCLASSTRIB!");
    c.SQL = QStringLiteral("INSERT INTO CCLASSTRIB(COD, CST, DESCR, PRED_IBS, PRED_CBS, NFE, NFCE, CTE, CTEOS) "
                           "VALUES(:COD, :CST, :DESCR, :PRED_IBS, :PRED_CBS, :NFE, :NFCE, :CTE, :CTEOS)");
    c.Baixa = &TQuorApi::BaixaCCLASSTRIB;
    c.Confere = [colunas](const QList<QStringList>& linhas) {
        const QStringList cab = linhas.value(0);
        auto acha = [&cab](const QString& titulo) {
            for (int i = 0; i < cab.size(); ++i) {
                if (IgualASCII(cab.at(i).trimmed(), titulo)) return i;
            }
            return -1;
        };
        colunas->CST = acha(QStringLiteral("Código da Situação Tributária"));
        colunas->COD = acha(QStringLiteral("Código da Classificação Tributária"));
        colunas->DESCR = acha(QStringLiteral("Descrição do Código da Classificação Tributária"));
        colunas->PredIBS = acha(QStringLiteral("Percentual Redução IBS"));
        colunas->PredCBS = acha(QStringLiteral("Percentual Redução CBS"));
        colunas->NFE = acha(QStringLiteral("NFe"));
        colunas->NFCE = acha(QStringLiteral("NFCe"));
        colunas->CTE = acha(QStringLiteral("CTe"));
        colunas->CTEOS = acha(QStringLiteral("CTe OS"));
        if (colunas->COD < 0 || colunas->CST < 0 || colunas->DESCR < 0) {
            throw EQuor(LocalQuorDB(QStringLiteral("CriaCCLASSTRIB"), __LINE__) + CR +
                        QStringLiteral("O cabeçalho do arquivo de cClassTrib mudou - as colunas esperadas não foram encontradas!") +
                        CR + QStringLiteral("Arquivo: %1").arg(QStringLiteral(".\\data\\cclasstrib.csv")));
        }
    };
    c.Prepara = [colunas](const QStringList& l) {
        TLinhaPreparada p;
        const QString cod = ColunaCSV(l, colunas->COD).trimmed();
        if (cod.isEmpty()) {
            p.Pula = true;
            return p;
        }
        const QString descr = Limpa(ColunaCSV(l, colunas->DESCR));
        auto percentual = [&l](int col) {
            return col < 0 ? Currency() : Decimal(ColunaCSV(l, col)).value_or(Currency());
        };
        auto sim = [&l](int col, bool semColuna) {
            return col < 0 ? semColuna : IgualASCII(ColunaCSV(l, col).trimmed(), QStringLiteral("Sim"));
        };
        p.Detalhe = cod + QStringLiteral(" - ") + descr;
        p.Valores = {{QStringLiteral("COD"), Texto(Corta(cod, 6))},
                     {QStringLiteral("CST"), Texto(Corta(ColunaCSV(l, colunas->CST).trimmed(), 3))},
                     {QStringLiteral("DESCR"), Texto(Corta(descr, 1024))},
                     {QStringLiteral("PRED_IBS"), TValorBanco::DeCurrency(percentual(colunas->PredIBS))},
                     {QStringLiteral("PRED_CBS"), TValorBanco::DeCurrency(percentual(colunas->PredCBS))},
                     {QStringLiteral("NFE"), TValorBanco::DeBooleano(sim(colunas->NFE, false))},
                     {QStringLiteral("NFCE"), TValorBanco::DeBooleano(sim(colunas->NFCE, false))},
                     {QStringLiteral("CTE"), TValorBanco::DeBooleano(sim(colunas->CTE, true))},
                     {QStringLiteral("CTEOS"), TValorBanco::DeBooleano(sim(colunas->CTEOS, true))}};
        return p;
    };
    return Carrega(db, c, api);
}

bool CriaContabilidades(TQuorDB& db, TQuorApi* api)
{
    TCarga c;
    c.Metodo = QStringLiteral("CriaContabilidades");
    c.Tabela = QStringLiteral("CONTABILIDADES");
    c.Arquivo = QStringLiteral(".\\data\\Contabilidade.txt");
    c.TituloCarga = QStringLiteral("Criando CONTABILIDADES...");
    c.TituloFalta = QStringLiteral("Arquivo de contabilidades não encontrado em .\\data\\Contabilidade.txt!");
    c.Frase = QStringLiteral("Erro ao criar tabela CONTABILIDADES!");
    c.SQL = QStringLiteral("UPDATE OR INSERT INTO CONTABILIDADES (ID, NOME, EMAIL)\n"
                           "VALUES (:ID, :NOME, :EMAIL) MATCHING (ID)");
    c.Linhas = true;
    c.Apaga = false; // escritórios que saíram do arquivo ficam na tabela
    c.Baixa = &TQuorApi::BaixaContabilidades;
    c.Prepara = [](const QStringList& l) {
        TLinhaPreparada p;
        p.Pula = true;
        const QString linha = l.value(0).trimmed();
        if (linha.isEmpty()) return p;
        const QStringList partes = linha.split(QLatin1Char(';'));
        if (partes.size() < 2) return p;
        bool ok = false;
        int id = partes.at(0).trimmed().toInt(&ok);
        if (!ok) id = 0;
        if (id <= 0) return p;
        p.Pula = false;
        const QString nome = Corta(Limpa(partes.at(1), true, 60), 60);
        const QString email = Corta(partes.size() > 2 ? partes.at(2).trimmed().toLower() : QString(), 60);
        p.Detalhe = nome;
        p.Valores = {{QStringLiteral("ID"), TValorBanco::DeInteiro(id)},
                     {QStringLiteral("NOME"), Texto(nome)},
                     {QStringLiteral("EMAIL"), Texto(email)}};
        return p;
    };
    return Carrega(db, c, api);
}
