// Criação das tabelas que faltam e atualizações de estrutura, rodadas a cada
// início depois que a conexão funciona. Tudo aqui pode rodar de novo sem efeito.
#include "data/QuorDB.h"
#include "data/BancoDanificado.h"
#include "data/QuorSchema.h"
#include "data/FirebirdCliente.h"

#include <firebird/Interface.h>
#include "data/QuorTypes.h"
#include "data/QuorConfigPapel.h"
#include "platform/PastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

struct TRenomeio {
    const char* De;
    const char* Para;
};

// Perfis do Simples Nacional que bancos antigos chamavam com "SN".
const TRenomeio Renomeios[] = {
    {"REVENDA SN TRIBUTADO", "REVENDA TRIBUTADO"},
    {"REVENDA SN SUBSTITUIÇÃO TRIBUTÁRIA", "REVENDA SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"PRODUCAO PROPRIA SN", "PRODUCAO PROPRIA"},
    {"REVENDA SN TRIBUTADO - INTERESTADUAL - CONSUMIDOR FINAL", "REVENDA TRIBUTADO - INTERESTADUAL - CONSUMIDOR FINAL"},
    {"REVENDA SN TRIBUTADO - INTERESTADUAL - CONTRIBUINTE", "REVENDA TRIBUTADO - INTERESTADUAL - CONTRIBUINTE"},
    {"REVENDA SN SUBSTITUIÇÃO TRIBUTÁRIA - INTERESTADUAL", "REVENDA SUBSTITUIÇÃO TRIBUTÁRIA - INTERESTADUAL"},
    {"PRODUCAO PROPRIA SN - INTERESTADUAL - CONSUMIDOR FINAL", "PRODUCAO PROPRIA - INTERESTADUAL - CONSUMIDOR FINAL"},
    {"PRODUCAO PROPRIA SN - INTERESTADUAL - CONTRIBUINTE", "PRODUCAO PROPRIA - INTERESTADUAL - CONTRIBUINTE"},
    {"DEVOLUCAO DE VENDA SN TRIBUTADO - DENTRO DO ESTADO", "DEVOLUCAO DE VENDA TRIBUTADO - DENTRO DO ESTADO"},
    {"DEVOLUCAO DE VENDA SN TRIBUTADO - FORA DO ESTADO", "DEVOLUCAO DE VENDA TRIBUTADO - FORA DO ESTADO"},
    {"DEVOLUCAO DE VENDA SN ST - DENTRO DO ESTADO", "DEVOLUCAO DE VENDA ST - DENTRO DO ESTADO"},
    {"DEVOLUCAO DE VENDA SN ST - FORA DO ESTADO", "DEVOLUCAO DE VENDA ST - FORA DO ESTADO"},
    {"REVENDA SN GLP - MONOFASICO (CST 61)", "REVENDA GLP - MONOFASICO"},
    {"REVENDA SN LUBRIFICANTE - SUBSTITUIÇÃO TRIBUTÁRIA", "REVENDA LUBRIFICANTE - SUBSTITUIÇÃO TRIBUTÁRIA"},
};

// Índices que os bancos de antes criavam e que nenhuma busca do programa
// usa bem: uma coluna de um valor só em quase todas as linhas (ATIVO), o
// modelo da nota (o índice único de modelo, série e número já começa por
// ele), a bandeira, que nenhuma busca filtra, e a chave nos envios da NF (os
// envios são sempre procurados pela NF; a busca pela chave é na própria NF).
// Cada um só custava uma página gravada a cada venda, pagamento ou nota.
struct TIndiceAposentado {
    const char* Indice;
    const char* Tabela;
};

const TIndiceAposentado IndicesAposentados[] = {
    {"IDX_VENDAS_ATIVO", "VENDAS"},
    {"IDX_PAGAMENTOS_ATIVO", "PAGAMENTOS"},
    {"IDX_PAGAMENTOS_ID_BANDEIRA", "PAGAMENTOS"},
    {"IDX_NF_MODELO", "NF"},
    {"IDX_NF_ENVIOS_CHAVE", "NF_ENVIOS"},
};

// Apaga os índices aposentados que ainda existem (comuns, da tabela
// esperada). O que não puder sair agora (em uso por outra estação) fica para
// a próxima partida.
void RemoveIndicesAposentados(TQuorDB& db)
{
    for (const TIndiceAposentado& a : IndicesAposentados) {
        const QString indice = QString::fromLatin1(a.Indice);
        db.Query.Close();
        db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :INDICE "
                                       "AND RDB$RELATION_NAME = :TABELA AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                       "AND COALESCE(RDB$UNIQUE_FLAG, 0) = 0 AND RDB$FOREIGN_KEY IS NULL"));
        db.Query.ParamByName(QStringLiteral("INDICE")).SetString(indice);
        db.Query.ParamByName(QStringLiteral("TABELA")).SetString(QString::fromLatin1(a.Tabela));
        db.Query.Open();
        const bool existe = !db.Query.Eof() && db.Query.Fields(0).AsInteger() > 0;
        db.Query.Close();
        db.Conexao.Commit();
        if (!existe) continue;
        try {
            db.ExecuteSQL(QStringLiteral("DROP INDEX ") + indice, true);
        } catch (const std::exception& e) {
            DesfazTransacao(db);
            db.GravaLog(QStringLiteral("RemoveIndicesAposentados"),
                        QStringLiteral("o índice ") + indice + QStringLiteral(" fica para a próxima partida: ") +
                            TextoErro(e));
        }
    }
}

// As tabelas da venda dos bancos de antes, que cada venda pagava em páginas
// gravadas: as chaves estrangeiras que só conferiam a referência (o usuário,
// o vendedor e o produto do carrinho; o usuário e o tipo da venda; o produto e
// o vendedor do item; a forma e o usuário do pagamento) dão lugar à
// conferência sem índice (cada linha gravava uma entrada no índice de cada
// uma, e o carrinho ainda outra ao sair). Em cada tabela a conferência entra
// primeiro; só então cada chave sai, com o seu índice. O que não puder mudar
// agora (a tabela em uso por outra estação) fica para a próxima partida, e até
// lá a chave de antes continua valendo ao lado da conferência.
void ConfereReferenciasSemIndices(TQuorDB& db)
{
    // Os índices comuns que cada linha da venda pagava sem servir a uma
    // busca dela: o do usuário do carrinho (ao lado da chave) e o do estoque
    // do produto (cada item lançado, excluído ou devolvido muda o estoque e
    // gravava uma entrada nele; a lista de produtos ordena e filtra pelo
    // estoque sem ele).
    // O do terminal no carrinho também: o carrinho só guarda as linhas das
    // vendas em curso, poucas por estação, e cada linha lançada e apagada
    // gravava uma entrada nele.
    const std::pair<const char*, const char*> indices[] = {{"IDX_CAIXA_ITENS_ID_USUARIO", "CAIXA_ITENS"},
                                                           {"IDX_PRODUTOS_ESTOQUE", "PRODUTOS"},
                                                           {"IDX_CAIXA_ITENS_PDV", "CAIXA_ITENS"}};
    const auto& conferencias = QuorSchema::ConferenciasSemIndice();
    // Tudo o que falta fazer, numa leitura só do catálogo (nomes daqui, nunca
    // texto de fora); a partida de um banco já em dia não muda nada.
    QStringList colunas;
    for (const QuorSchema::TConferenciaReferencias& c : conferencias) {
        const QString tabela = QString::fromLatin1(c.Tabela);
        colunas << QStringLiteral("(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1')").arg(tabela)
                << QStringLiteral("(SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = '%1' "
                                  "AND RDB$CONSTRAINT_NAME = '%2')")
                       .arg(tabela, QString::fromLatin1(c.Restricao));
        for (const QuorSchema::TReferenciaConferida& r : c.Referencias)
            colunas << QStringLiteral("(SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = '%1' "
                                      "AND RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND RDB$CONSTRAINT_NAME = '%2')")
                           .arg(tabela, QString::fromLatin1(r.ChaveAntiga));
    }
    for (const auto& [indice, tabela] : indices)
        colunas << QStringLiteral("(SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1' AND RDB$RELATION_NAME = "
                                  "'%2' AND RDB$FOREIGN_KEY IS NULL AND COALESCE(RDB$UNIQUE_FLAG, 0) = 0 "
                                  "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0)")
                       .arg(QString::fromLatin1(indice), QString::fromLatin1(tabela));
    db.Query.Close();
    db.Query.SetSQL(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n")) + QStringLiteral(" FROM RDB$DATABASE"));
    db.Query.Open();
    std::vector<int> tem;
    for (int c = 0; c < colunas.size(); ++c) tem.push_back(db.Query.Fields(c).AsInteger());
    db.Query.Close();
    db.Conexao.Commit();

    auto muda = [&db](const QString& sql, const QString& oque) {
        try {
            db.ExecuteSQL(sql, true);
            return true;
        } catch (const std::exception& e) {
            DesfazTransacao(db);
            db.GravaLog(QStringLiteral("ConfereReferenciasSemIndices"),
                        oque + QStringLiteral(" fica para a próxima partida: ") + TextoErro(e));
            return false;
        }
    };
    size_t c = 0;
    for (const QuorSchema::TConferenciaReferencias& conf : conferencias) {
        const bool tabela = tem[c] > 0, conferida = tem[c + 1] > 0;
        const size_t chaves = c + 2;
        c = chaves + conf.Referencias.size();
        if (!tabela) continue;
        const QString nomeTabela = QString::fromLatin1(conf.Tabela);
        if (!conferida && !muda(QStringLiteral("ALTER TABLE ") + nomeTabela + QStringLiteral(" ADD ") +
                                    QuorSchema::RestricaoReferencias(conf),
                                QStringLiteral("a conferência ") + QString::fromLatin1(conf.Restricao)))
            continue;
        for (size_t r = 0; r < conf.Referencias.size(); ++r)
            if (tem[chaves + r] > 0) {
                const QString chave = QString::fromLatin1(conf.Referencias[r].ChaveAntiga);
                muda(QStringLiteral("ALTER TABLE ") + nomeTabela + QStringLiteral(" DROP CONSTRAINT ") + chave,
                     QStringLiteral("a chave ") + chave);
            }
    }
    for (const auto& indice : indices)
        if (tem[c++] > 0)
            muda(QStringLiteral("DROP INDEX ") + QString::fromLatin1(indice.first),
                 QStringLiteral("o índice ") + QString::fromLatin1(indice.first));

    // As chaves primárias que nenhuma busca precisa e que cada venda pagava:
    // a do carrinho (poucas linhas por estação, lidas sem índice) e as dos
    // impostos do item da NF (as linhas são lidas, mudadas, copiadas e
    // apagadas pelo item, pela chave estrangeira dele).
    // O nome vem do catálogo: os bancos de antes podem ter o que o servidor deu.
    db.Query.Close();
    db.Query.SetSQL(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                   "WHERE RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND RDB$RELATION_NAME IN ('") +
                    QuorSchema::TabelasSemChavePrimaria().join(QStringLiteral("', '")) + QStringLiteral("')"));
    db.Query.Open();
    std::vector<std::pair<QString, QString>> chaves;
    for (; !db.Query.Eof(); db.Query.Next())
        chaves.emplace_back(db.Query.Fields(0).AsString(), db.Query.Fields(1).AsString());
    db.Query.Close();
    db.Conexao.Commit();
    for (const auto& [tabela, chave] : chaves) {
        QString nome = chave;
        nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        muda(QStringLiteral("ALTER TABLE ") + tabela + QStringLiteral(" DROP CONSTRAINT \"") + nome + QLatin1Char('"'),
             QStringLiteral("a chave primária de ") + tabela);
    }
}

struct TTribNova {
    const char* Descr;
    const char* CFOP;
    int ICMS_CST;
};

const TTribNova TribsNovas[] = {
    {"DEVOLUCAO DE COMPRA TRIBUTADO - DENTRO DO ESTADO", "5202", 900},
    {"DEVOLUCAO DE COMPRA TRIBUTADO - FORA DO ESTADO", "6202", 900},
    {"DEVOLUCAO DE COMPRA ST - DENTRO DO ESTADO", "5411", 900},
    {"DEVOLUCAO DE COMPRA ST - FORA DO ESTADO", "6411", 900},
    {"OUTRAS SAIDAS - PESSOA FISICA - DENTRO DO ESTADO", "5949", 400},
    {"OUTRAS SAIDAS - PESSOA FISICA - FORA DO ESTADO", "6949", 400},
    {"OUTRAS SAIDAS - PESSOA JURIDICA - DENTRO DO ESTADO", "5949", 900},
    {"OUTRAS SAIDAS - PESSOA JURIDICA - FORA DO ESTADO", "6949", 900},
    {"MAO DE OBRA - INDUSTRIALIZACAO PARA EMPRESA - DENTRO DO ESTADO", "5124", 400},
    {"MAO DE OBRA - INDUSTRIALIZACAO PARA EMPRESA - FORA DO ESTADO", "6124", 400},
};

struct TVinculo {
    const char* CFOPInterno;
    int CSTInterno;
    const char* CFOPInter;
    int CSTInter;
};

const TVinculo Vinculos[] = {
    {"5202", 900, "6202", 900},
    {"5411", 900, "6411", 900},
    {"5949", 400, "6949", 400},
    {"5949", 900, "6949", 900},
    {"5124", 400, "6124", 400},
};

// ALTER TABLE ... ADD da coluna que o banco ainda não tem (tipo em SQL).
void CriaColunaQueFalta(TQuorDB& db, const QString& tabela, const QString& coluna, const QString& tipo)
{
    if (!db.TabelaExiste(tabela) || db.ColunaExiste(tabela, coluna)) return;
    try {
        db.ExecuteSQL(QStringLiteral("ALTER TABLE ") + tabela.trimmed().toUpper() + QStringLiteral(" ADD ") +
                       coluna.trimmed().toUpper() + QLatin1Char(' ') + tipo,
                   true);
    } catch (const std::exception& e) {
        // Outra estação criou a coluna agora (ou a tabela está em uso): a
        // próxima partida confere de novo.
        DesfazTransacao(db);
        db.GravaLog(QStringLiteral("CriaColunaQueFalta"),
                 QStringLiteral("a coluna ") + tabela + QLatin1Char('.') + coluna +
                     QStringLiteral(" fica para a próxima partida: ") + TextoErro(e));
    }
    db.Colunas.reset();
}

// Os números tomados que versões anteriores do programa anotavam na CONFIG
// passam para NUMEROS_TOMADOS, numa transação só (a partida cortada no meio
// deixa tudo na CONFIG, e a próxima passa): "<contador>#S:<série>#..." e
// "<contador>#..." (esta sem a série: a série em uso do modelo) com o valor
// "<número> <posse>", e "<contador>_<estação>" só com o número. A posse sem a
// conexão com o banco (de antes dela) e a forma só com o número ficam sem
// dono: o próximo documento da série toma o número.
void PassaNumerosAnotados(TQuorDB& db)
{
    if (!db.TabelaExiste(QStringLiteral("NUMEROS_TOMADOS"))) return;
    static const QRegularExpression forma(
        QStringLiteral("^(NF_NUMERO_(55|57|58|65|67))(?:#S:([^#]*)#.*|#.*|_.+)$"));
    try {
        TTransacao transacao(db);
        TQuorQuery& q = db.Query;
        q.SetSQL(QStringLiteral("SELECT ID, CAMPO, VALOR FROM CONFIG WHERE CAMPO STARTING WITH 'NF_NUMERO_'"));
        q.Open();
        struct TAnotado {
            int Id;
            QString Campo, Serie, Posse;
            int Numero;
            bool SemSerie;
        };
        std::vector<TAnotado> anotados;
        QHash<QString, QString> seriesEmUso;
        for (; !q.Eof(); q.Next()) {
            const QRegularExpressionMatch m = forma.match(q.Fields(1).AsString().trimmed().toUpper());
            if (!m.hasMatch()) continue;
            const QString valor = q.Fields(2).IsNull() ? QString() : q.Fields(2).AsString().trimmed();
            bool ok = false;
            const int numero = valor.section(QLatin1Char(' '), 0, 0).toInt(&ok);
            const QString posse = valor.section(QLatin1Char(' '), 1).trimmed();
            anotados.push_back({q.Fields(0).AsInteger(), m.captured(1), m.captured(3), posse.contains(QLatin1Char('@')) ? posse : QString(),
                                ok ? numero : 0, !m.hasCaptured(3)});
            if (!m.hasCaptured(3)) seriesEmUso.insert(m.captured(2), QString());
        }
        q.Close();
        for (auto it = seriesEmUso.begin(); it != seriesEmUso.end(); ++it) {
            QString v;
            db.getConfig(QStringLiteral("NF_SERIE_") + it.key(), v);
            bool ok = false;
            const int serie = v.trimmed().toInt(&ok);
            it.value() = ok ? QString::number(serie) : v.trimmed();
        }
        for (const TAnotado& a : anotados) {
            if (a.Numero > 0) {
                q.SetSQL(QStringLiteral("UPDATE OR INSERT INTO NUMEROS_TOMADOS (CAMPO, SERIE, NUMERO, POSSE) "
                                        "VALUES (:CAMPO, :SERIE, :NUMERO, :POSSE) MATCHING (CAMPO, SERIE, NUMERO)"));
                q.ParamByName(QStringLiteral("CAMPO")).SetString(a.Campo);
                const QString serie = a.SemSerie ? seriesEmUso.value(a.Campo.right(2)) : a.Serie.trimmed();
                q.ParamByName(QStringLiteral("SERIE")).SetString(serie.left(10));
                q.ParamByName(QStringLiteral("NUMERO")).SetInteger(a.Numero);
                if (a.Posse.isEmpty()) q.ParamByName(QStringLiteral("POSSE")).Clear();
                else q.ParamByName(QStringLiteral("POSSE")).SetString(a.Posse.left(120));
                q.ExecSQL();
            }
            q.SetSQL(QStringLiteral("DELETE FROM CONFIG WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(a.Id);
            q.ExecSQL();
        }
        transacao.Confirma();
    } catch (const std::exception& e) {
        // Outra estação passando ao mesmo tempo (a linha presa): a próxima
        // partida passa o que ficou.
        DesfazTransacao(db);
        db.GravaLog(QStringLiteral("PassaNumerosAnotados"),
                    QStringLiteral("os números anotados ficam para a próxima partida: ") + TextoErro(e));
    }
}

// Marca, na descrição da tabela, de que as linhas de fábrica ainda não
// entraram. A tabela nasce com a marca na mesma transação que a cria, e a
// marca sai na mesma transação que grava as linhas: uma queda em qualquer
// ponto deixa a tabela inteira com as linhas, ou marcada para a próxima
// partida gravá-las.
const char* const kLinhasPendentes = "Balvex: linhas padrao pendentes";

// Tentativas de criar a estrutura de uma tabela. Uma criação cortada no meio
// da confirmação deixa no arquivo as páginas da tabela que não chegou a
// existir; a primeira tentativa seguinte esbarra nelas ("cannot create
// index"), e o seu desfazer as libera para a próxima.
constexpr int TentativasEstrutura = 3;

bool LinhasPendentes(TQuorDB& db, const QString& tabela)
{
    db.Query.Close();
    db.Query.SetSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME "
                                   "AND RDB$DESCRIPTION STARTING WITH :MARCA"));
    db.Query.ParamByName(QStringLiteral("NOME")).SetString(tabela);
    db.Query.ParamByName(QStringLiteral("MARCA")).SetString(QString::fromUtf8(kLinhasPendentes));
    db.Query.Open();
    const bool pendentes = !db.Query.Eof() && db.Query.Fields(0).AsInteger() > 0;
    db.Query.Close();
    return pendentes;
}

// Ponto de corte dos testes de queda na partida: com BALVEX_PARA_NA_ESTRUTURA=n
// o programa para depois do n-ésimo comando de estrutura desta partida (com a
// transação da tabela aberta), avisa na saída de erro e espera o corte (kill
// -9) que o teste dá de fora, até 2 minutos. Sem a variável, nada muda.
void ParadaParaCorte()
{
    static const int parada = qEnvironmentVariableIntValue("BALVEX_PARA_NA_ESTRUTURA");
    static std::atomic<int> comandos{0};
    if (parada <= 0 || ++comandos != parada) return;
    std::fprintf(stderr, "estrutura parada no comando %d\n", parada);
    std::fflush(stderr);
    QThread::sleep(120);
}

// A falha de um comando de estrutura por um nome que já está no catálogo,
// gravado por outra transação: outra estação criando o mesmo objeto.
bool CriadoEmOutraEstacao(const std::exception& e)
{
    const auto* b = dynamic_cast<const EBanco*>(&e);
    return b && (b->TemCodigo(CodigoFirebird::ViolacaoUnica) || b->TemCodigo(CodigoFirebird::ValorRepetido));
}

// A tabela com os seus índices (e a marca das linhas, quando tem) numa
// transação só: ou tudo existe, ou nada. As consultas do catálogo da partida
// ficam na mesma transação (cada confirmação a mais é uma escrita no disco).
void CriaEstrutura(TQuorDB& db, const TTabelaSchema& tabela, const QStringList& estrutura, bool comLinhas)
{
    TEsperaConflito espera;
    for (int tentativa = 1;;) {
        try {
            for (const QString& comando : estrutura) {
                db.Conexao.ExecuteDirect(comando);
                ParadaParaCorte();
            }
            if (comLinhas)
                db.Conexao.ExecuteDirect(QStringLiteral("COMMENT ON TABLE ") + tabela.Nome + QStringLiteral(" IS '") +
                                         QString::fromUtf8(kLinhasPendentes) + QLatin1Char('\''));
            db.Conexao.Commit();
            return;
        } catch (const std::exception& e) {
            DesfazTransacao(db);
            // Outra estação criou a tabela agora: ela segue daqui.
            const bool existe = db.TabelaExiste(tabela.Nome);
            db.Query.Close();
            db.Conexao.Commit();
            if (existe) return;
            // Outra estação criando a mesma tabela (ainda sem confirmar): a
            // trava, ou o nome repetido num índice único do catálogo (a
            // tabela, um índice ou uma restrição com o mesmo nome). Espera
            // por ela, no prazo, sem contar como tentativa.
            if (espera.TentaDeNovo(e) || (CriadoEmOutraEstacao(e) && espera.NoPrazo())) {
                espera.Pausa();
                continue;
            }
            if (++tentativa > TentativasEstrutura) throw;
            db.GravaLog(QStringLiteral("CriaTabelas"), QStringLiteral("a tabela ") + tabela.Nome +
                                                           QStringLiteral(" será criada de novo: ") + TextoErro(e));
        }
    }
}

// As linhas de fábrica de uma tabela marcada, junto com a retirada da marca.
// A marca sai primeiro: a outra estação que chega junto esbarra nela (trava
// na linha do catálogo) e, quando a primeira confirma, acha a tabela pronta.
// Devolve se gravou as linhas.
bool GravaLinhasPadrao(TQuorDB& db, const TTabelaSchema& tabela, const QStringList& linhas)
{
    TEsperaConflito espera;
    for (;;) {
        if (!LinhasPendentes(db, tabela.Nome)) return false;
        try {
            db.Conexao.ExecuteDirect(QStringLiteral("COMMENT ON TABLE ") + tabela.Nome + QStringLiteral(" IS NULL"));
            // Com a linha do catálogo presa por esta transação, a outra
            // estação que tirou a marca antes (e confirmou depois da leitura
            // acima, que é de "read committed") já tem as linhas gravadas e
            // visíveis aqui: elas não entram duas vezes.
            db.Query.Close();
            // Nome da tabela do esquema do programa, nunca texto de fora.
            db.Query.SetSQL(QStringLiteral("SELECT FIRST 1 1 FROM ") + tabela.Nome);
            db.Query.Open();
            const bool jaTem = !db.Query.Eof();
            db.Query.Close();
            if (jaTem) {
                DesfazTransacao(db);
                return false;
            }
            for (const QString& linha : linhas) db.Conexao.ExecuteDirect(linha);
            db.Conexao.Commit();
            return true;
        } catch (const std::exception& e) {
            DesfazTransacao(db);
            if (!espera.TentaDeNovo(e)) {
                if (!LinhasPendentes(db, tabela.Nome)) return false;
                throw;
            }
            espera.Pausa();
        }
    }
}

// Cria o que falta da tabela; devolve se gravou as linhas de fábrica agora.
bool CriaTabelaInteira(TQuorDB& db, const TTabelaSchema& tabela)
{
    QStringList estrutura, linhas;
    for (const QString& comando : tabela.Comandos)
        (comando.startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive) ? linhas : estrutura) << comando;

    const bool existe = db.TabelaExiste(tabela.Nome);
    db.Query.Close();
    if (!existe) CriaEstrutura(db, tabela, estrutura, !linhas.isEmpty());
    return !linhas.isEmpty() && GravaLinhasPadrao(db, tabela, linhas);
}

// Tem algo que a loja lançou: vendas, notas, documentos de transporte,
// entradas, produtos ou caixas. Na dúvida (o banco não responde), tem.
bool TemDadosDaLoja(TQuorDB& db)
{
    static const char* const tabelas[] = {"VENDAS", "NF", "CTE", "MDFE", "ENTRADA_XML", "PRODUTOS", "ABERTURAS_CAIXAS"};
    try {
        for (const char* t : tabelas) {
            const QString nome = QString::fromLatin1(t);
            if (!db.TabelaExiste(nome)) continue;
            db.Query.Close();
            // Nome da lista acima, nunca texto de fora.
            db.Query.SetSQL(QStringLiteral("SELECT FIRST 1 1 FROM ") + nome);
            db.Query.Open();
            const bool tem = !db.Query.Eof();
            db.Query.Close();
            if (db.Conexao.InTransaction()) db.Conexao.Commit();
            if (tem) return true;
        }
        db.Query.Close();
        if (db.Conexao.InTransaction()) db.Conexao.Commit();
        return false;
    } catch (const std::exception&) {
        DesfazTransacao(db);
        return true;
    }
}

// Onde ficam as cópias de segurança desta estação, para a mensagem.
QString TextoPastaBackups()
{
    const TConfigPapeis<IConfigManutencao> Config;
    const QString backup = QDir::toNativeSeparators(
        QDir::cleanPath(CaminhoPrograma((Config ? Config->GetLocalBackup() : QStringLiteral(".\\bkp")).trimmed())));
    return QStringLiteral("se for preciso voltar uma cópia, os backups ficam na pasta \"") + backup +
           QStringLiteral("\" (o mais recente tem a data mais nova no nome).");
}

// O banco de um servidor pode estar aberto em outra estação (que talvez o
// esteja criando agora): a mensagem nunca manda apagá-lo.
QString ConselhoBancoDoServidor()
{
    return QStringLiteral("O banco fica no servidor e pode estar em uso por outra estação (talvez ela o esteja "
                          "preparando agora): não o apague nem o substitua. Espere alguns minutos e abra o programa "
                          "de novo; se o erro se repetir, chame o suporte ou o responsável pelo servidor.");
}

// O que dizer quando o banco não chega à estrutura do programa: o que houve,
// se os dados da loja estão no arquivo e o que fazer.
QString MensagemEstruturaIncompleta(TQuorDB& db, const QString& tabela, const QString& erro)
{
    const TParametrosConexao p = db.Conexao.Parametros();
    const QString arquivo = TextoConexao(p);
    QString texto = QStringLiteral("Não foi possível completar a estrutura do banco de dados \"") + arquivo +
                    QStringLiteral("\" (tabela ") + tabela + QStringLiteral(").") + QuebraMensagem;
    if (p.Tipo != TTipoConexao::tcEmbarcado) {
        texto += ConselhoBancoDoServidor();
    } else if (!TemDadosDaLoja(db)) {
        texto += QStringLiteral("O banco ainda não tem dados da loja e pode ser criado de novo: feche o programa, "
                                "renomeie ou apague o arquivo \"") +
                 arquivo + QStringLiteral("\" e abra o programa outra vez. Se o erro se repetir, chame o suporte.");
    } else {
        texto += QStringLiteral("Os dados da loja continuam no arquivo: não o apague nem o substitua. Chame o suporte; ") +
                 TextoPastaBackups();
    }
    return texto + QuebraMensagem + QStringLiteral("Erro: ") + erro;
}

// A abertura recusada porque o arquivo não é um banco ("not a valid
// database"): pelo código, ou pelo texto quando o erro já veio embrulhado.
// Códigos do Firebird de um banco que ele mesmo acha estragado.
constexpr qint64 ErroInternoFirebird = 335544333;   // isc_bug_check ("internal Firebird consistency check")
constexpr qint64 BancoCorrompidoFirebird = 335544335; // isc_db_corrupt ("database file appears corrupt")
constexpr qint64 LoginRecusadoFirebird = 335544472;   // isc_login ("Your user name and password are not defined")
constexpr qint64 EstruturaEmDiscoFirebird = 335544379; // isc_wrong_ods ("unsupported on-disk structure")
constexpr qint64 ConexaoRecusadaFirebird = 335544421;  // isc_connect_reject ("connection rejected by remote interface")
constexpr qint64 PaginaCifradaFirebird = 335545043;    // ("Missing crypt plugin, but page appears encrypted")

bool ArquivoNaoEBanco(const std::exception& e)
{
    if (const auto* b = dynamic_cast<const EBanco*>(&e); b && b->TemCodigo(CodigoFirebird::BancoInvalido)) return true;
    return TextoErro(e).contains(QString::number(CodigoFirebird::BancoInvalido));
}

// A pasta guarda uma loja: backups na pasta de backup (só se faz backup
// depois de alguém ter entrado) ou, quando o banco ainda responde, algo que
// a loja lançou.
bool PastaDeLoja(TQuorDB* db)
{
    const TConfigPapeis<IConfigManutencao> Config;
    const QString pasta = QDir::cleanPath(CaminhoPrograma((Config ? Config->GetLocalBackup() : QStringLiteral(".\\bkp")).trimmed()));
    if (!QDir(pasta).entryList({QStringLiteral("*.fbk")}, QDir::Files).isEmpty()) return true;
    if (QFileInfo::exists(CaminhoPrograma(QStringLiteral(".\\Backup.log")))) return true;
    if (!db) return false;
    // Um banco danificado pode não responder: aí ele conta como da loja.
    return TemDadosDaLoja(*db);
}

} // namespace

bool BancoDanificado(const std::exception& e)
{
    if (ArquivoNaoEBanco(e)) return true;
    const QString texto = TextoErro(e);
    // Leitura que falhou (o arquivo acaba antes das páginas que o banco diz
    // ter, "File size is less than expected"), página estragada ou de tipo
    // errado, banco dado como corrompido pelo próprio Firebird.
    if (texto.contains(QString::number(CodigoFirebird::BancoNaoEncontrado)) &&
        texto.contains(QLatin1String("\"read\" operation")))
        return true;
    // O programa não cifra o banco: uma página "cifrada" é uma página
    // estragada.
    static const char* const sinais[] = {"File size is less than expected", "database file appears corrupt",
                                         "consistency check", "wrong page type", "is of wrong type",
                                         "checksum error", "page appears encrypted"};
    for (const char* sinal : sinais)
        if (texto.contains(QLatin1String(sinal), Qt::CaseInsensitive)) return true;
    if (const auto* b = dynamic_cast<const EBanco*>(&e);
        b && (b->TemCodigo(BancoCorrompidoFirebird) || b->TemCodigo(ErroInternoFirebird)))
        return true;
    if (const auto* b = dynamic_cast<const EBanco*>(&e); b && b->TemCodigo(PaginaCifradaFirebird)) return true;
    return texto.contains(QString::number(BancoCorrompidoFirebird)) ||
           texto.contains(QString::number(ErroInternoFirebird)) ||
           texto.contains(QString::number(PaginaCifradaFirebird));
}

namespace {

// A estrutura em disco (ODS) que o Firebird deste programa lê: a do 3 é a
// 12; a do 4 e a do 5, a 13.
int EstruturaSuportada()
{
    const unsigned versao = UtilFirebird()->getClientVersion();
    return (versao >> 8) >= 4 ? 13 : 12;
}

bool TemCodigoOuTexto(const std::exception& e, qint64 codigo)
{
    if (const auto* b = dynamic_cast<const EBanco*>(&e); b && b->TemCodigo(codigo)) return true;
    return TextoErro(e).contains(QString::number(codigo));
}

QString MensagemEstruturaMaisNova(const QString& arquivo, const QString& achada, int suportada)
{
    return QStringLiteral("O banco de dados \"") + arquivo +
           QStringLiteral("\" foi gravado por uma versão mais nova do Firebird (estrutura em disco ") + achada +
           QStringLiteral(") do que a deste programa (estrutura ") + QString::number(suportada) +
           QStringLiteral("): o programa é mais antigo do que o banco.") + QuebraMensagem +
           QStringLiteral("Os dados estão no arquivo: não o apague nem o substitua. Instale nesta estação a versão "
                          "do Balvex que gravou esse banco (ou uma mais nova) e abra o sistema de novo; se não "
                          "souber qual é, chame o suporte.");
}

// Tipos de página do Firebird e o começo dos bits do inventário de páginas
// (cabeçalho comum de 16 bytes, pip_min, pip_extent e pip_used).
constexpr uchar PaginaCabecalho = 1;
constexpr uchar PaginaInventario = 2;
constexpr uchar PaginaPonteiros = 4;
constexpr int InicioBitsInventario = 28;
// Onde começam as informações variáveis do cabeçalho (estruturas 12 e 13), e
// a que diz que o banco continua em outro arquivo.
constexpr int InicioDadosCabecalho = 132;
constexpr uchar CabecalhoOutroArquivo = 1;
// O banco travado para uma cópia incremental (nbackup) ou no meio da volta das
// páginas dela: parte das páginas está no arquivo ao lado (.delta).
constexpr unsigned CabecalhoCopiaIncremental = 0x0C00;

quint32 Le32(const QByteArray& b, qsizetype i)
{
    return quint32(uchar(b[i])) | (quint32(uchar(b[i + 1])) << 8) | (quint32(uchar(b[i + 2])) << 16) |
           (quint32(uchar(b[i + 3])) << 24);
}

// A página `numero` inteira; vazia quando o arquivo acaba antes dela.
QByteArray LePagina(QFile& f, unsigned tamanhoPagina, quint64 numero)
{
    if (!f.seek(qint64(numero * tamanhoPagina))) return {};
    QByteArray p = f.read(tamanhoPagina);
    return p.size() == qsizetype(tamanhoPagina) ? p : QByteArray();
}

// O cabeçalho diz que o banco continua em outros arquivos (ou não se sabe
// ler onde ele diz isso)? Aí as páginas além deste arquivo estão nos outros.
bool BancoEmVariosArquivos(const QByteArray& cabecalho)
{
    const int fim = int(uchar(cabecalho[66])) | (int(uchar(cabecalho[67])) << 8);
    if (fim < InicioDadosCabecalho || fim >= cabecalho.size()) return true;
    for (int i = InicioDadosCabecalho; i < fim;) {
        const uchar tipo = uchar(cabecalho[i]);
        if (tipo == 0) return false;
        if (tipo == CabecalhoOutroArquivo) return true;
        if (i + 1 >= fim) return true;
        i += 2 + int(uchar(cabecalho[i + 1]));
    }
    return false;
}

unsigned Le16(const QByteArray& b, qsizetype i)
{
    return unsigned(uchar(b[i])) | (unsigned(uchar(b[i + 1])) << 8);
}

// Um registro comprimido como o Firebird 3 o grava (um byte de controle com
// sinal: n > 0 são n bytes como estão; n < 0, o byte seguinte repetido -n
// vezes), até `quantos` bytes.
QByteArray Descomprime(const QByteArray& b, qsizetype quantos)
{
    QByteArray r;
    qsizetype i = 0;
    while (i < b.size() && r.size() < quantos) {
        const int n = int(static_cast<signed char>(b[i++]));
        if (n > 0) {
            r += b.mid(i, n);
            i += n;
        } else if (n < 0 && i < b.size()) {
            r += QByteArray(-n, b[i++]);
        } else {
            break;
        }
    }
    return r;
}

// As páginas do inventário de transações e dos geradores, que a abertura lê
// antes de tudo: onde a tabela das páginas do banco (a relação 0, achada pela
// página de ponteiros que o cabeçalho aponta) diz que elas estão, a página
// tem de ser do tipo e do número delas. No inventário de transações, as
// transações que ainda não começaram (da próxima que o cabeçalho diz em
// diante) estão todas como "ativas" (zero); as muito além dela com outra
// situação são bits estragados atrás de um cabeçalho de página intacto. Uma
// queda pode deixar o inventário um pouco à frente do cabeçalho: só conta o
// que está mais de FolgaTransacoes à frente. Só registros inteiros e sem
// marca são lidos; o que não se lê assim não é prova de nada. O formato é o
// da estrutura do Firebird 3 (a compressão dos registros muda na do 4), com os
// números de transação de 32 bits (a parte alta deles zerada no cabeçalho).
QString ConfereInventarioDeTransacoes(QFile& f, const QByteArray& cabecalho, unsigned pagina, quint32 ponteiros,
                                      bool variosArquivos, const QString& cortado)
{
    constexpr quint64 FolgaTransacoes = 1024;
    constexpr int InicioBitsTransacoes = 20;
    constexpr uchar PaginaTransacoes = 3, PaginaDados = 5, PaginaGeradores = 9;
    struct TListada {
        quint32 Numero;
        uchar Tipo;
        quint32 Sequencia;
    };
    QList<TListada> listadas;
    QList<quint32> vistas;
    const quint64 proxima = Le32(cabecalho, 36);
    bool altaZerada = true;
    for (qsizetype i = 116; i < InicioDadosCabecalho; ++i)
        if (cabecalho[i] != 0) altaZerada = false;
    for (quint32 pp = ponteiros; pp != 0 && !vistas.contains(pp) && vistas.size() < 1000;) {
        vistas << pp;
        const QByteArray ptr = LePagina(f, pagina, pp);
        if (ptr.isEmpty() || uchar(ptr[0]) != PaginaPonteiros || Le16(ptr, 26) != 0) break;
        const unsigned quantas = Le16(ptr, 24);
        for (unsigned i = 0; i < quantas && 32 + 4 * qsizetype(i) + 4 <= ptr.size(); ++i) {
            const quint32 dp = Le32(ptr, 32 + 4 * i);
            if (dp == 0) continue;
            const QByteArray dados = LePagina(f, pagina, dp);
            if (dados.isEmpty() || uchar(dados[0]) != PaginaDados || Le16(dados, 20) != 0) continue;
            const unsigned registros = Le16(dados, 22);
            for (unsigned r = 0; r < registros && 24 + 4 * qsizetype(r) + 4 <= dados.size(); ++r) {
                const unsigned inicio = Le16(dados, 24 + 4 * r), tamanho = Le16(dados, 26 + 4 * r);
                if (inicio == 0 || tamanho < 14 || qsizetype(inicio) + tamanho > dados.size()) continue;
                if (Le16(dados, inicio + 10) != 0) continue; // só o registro inteiro, sem marca
                const QByteArray reg = Descomprime(dados.mid(inicio + 13, tamanho - 13), 18);
                if (reg.size() < 18 || (uchar(reg[0]) & 0x0F) != 0) continue; // algum campo nulo
                const quint32 numero = Le32(reg, 4);
                const unsigned relacao = Le16(reg, 8), tipo = Le16(reg, 16);
                if (relacao == 0 && (tipo == PaginaTransacoes || tipo == PaginaGeradores))
                    listadas.append({numero, uchar(tipo), Le32(reg, 12)});
            }
        }
        pp = Le32(ptr, 20);
    }
    for (const TListada& l : listadas) {
        const QByteArray conteudo = LePagina(f, pagina, l.Numero);
        if (conteudo.isEmpty()) {
            if (variosArquivos) continue;
            return cortado;
        }
        if (uchar(conteudo[0]) != l.Tipo || Le32(conteudo, 12) != l.Numero)
            return QStringLiteral("a página ") + QString::number(l.Numero) + QStringLiteral(" do arquivo não é ") +
                   (l.Tipo == PaginaTransacoes ? QStringLiteral("o inventário de transações")
                                               : QStringLiteral("a página dos geradores")) +
                   QStringLiteral(" que o banco tem nesse lugar (zerada ou estragada)");
        if (l.Tipo != PaginaTransacoes || !altaZerada) continue;
        const quint64 porPagina = quint64(pagina - InicioBitsTransacoes) * 4;
        const quint64 primeira = quint64(l.Sequencia) * porPagina;
        for (quint64 t = std::max(primeira, proxima + FolgaTransacoes); t < primeira + porPagina; ++t) {
            const quint64 bit = (t - primeira) * 2;
            if ((uchar(conteudo[InicioBitsTransacoes + qsizetype(bit / 8)]) >> (bit % 8)) & 3)
                return QStringLiteral("o inventário de transações (página ") + QString::number(l.Numero) +
                       QStringLiteral(") marca como terminada a transação ") + QString::number(t) +
                       QStringLiteral(", que ainda não começou (a próxima é a ") + QString::number(proxima) +
                       QStringLiteral("): a página está estragada");
        }
    }
    return {};
}

// As páginas que o próprio banco diz usar, lidas sem abri-lo: o inventário de
// páginas (um a cada tantas páginas, o primeiro na página 1, cada um marcando
// as suas com o bit 1 para livre) e a primeira página de ponteiros da tabela
// das páginas (a que o cabeçalho aponta). Vazio quando nada contradiz o
// arquivo; senão o que está errado. Só a prova clara recusa: um arquivo maior
// do que o usado (o espaço que o servidor reserva ao crescer) é normal. O
// tamanho é lido depois do inventário: com um servidor gravando, o que o
// inventário marca já está no arquivo.
QString ConferePaginasDoBanco(QFile& f, const QByteArray& cabecalho, unsigned pagina, bool estruturaDo3)
{
    const bool variosArquivos = BancoEmVariosArquivos(cabecalho);
    const QString cortado = QStringLiteral("o arquivo acaba antes das páginas que o banco diz usar (ficou cortado)");
    const auto estragada = [](quint64 numero, const QString& oque) {
        return QStringLiteral("a página ") + QString::number(numero) + QStringLiteral(" do arquivo não é ") + oque +
               QStringLiteral(" que o banco tem nesse lugar (zerada ou estragada)");
    };
    // Confere tipo e número de uma página que o banco diz ter; nulo: a página
    // não está neste arquivo.
    const auto confere = [&](quint64 numero, uchar tipo, const QString& oque, QByteArray& conteudo) -> QString {
        conteudo = LePagina(f, pagina, numero);
        if (conteudo.isEmpty()) return variosArquivos ? QString() : cortado;
        if (uchar(conteudo[0]) != tipo || Le32(conteudo, 12) != numero) return estragada(numero, oque);
        return {};
    };
    const quint64 porInventario = quint64(pagina - InicioBitsInventario) * 8;
    qint64 maiorUsada = -1;
    for (quint64 sequencia = 0;; ++sequencia) {
        const quint64 numero = sequencia == 0 ? 1 : sequencia * porInventario - 1;
        QByteArray inv;
        const QString erro = confere(numero, PaginaInventario, QStringLiteral("o inventário de páginas"), inv);
        if (!erro.isEmpty()) return erro;
        if (inv.isEmpty()) break;
        for (qsizetype i = inv.size() - 1; i >= InicioBitsInventario; --i) {
            const uchar livres = uchar(inv[i]);
            if (livres == 0xFF) continue;
            int bit = 7;
            while (livres & (1u << bit)) --bit;
            maiorUsada = qint64(sequencia * porInventario + quint64(i - InicioBitsInventario) * 8 + quint64(bit));
            break;
        }
        // O inventário seguinte ocupa a última página das deste: só existe
        // quando ela está marcada como usada.
        if (uchar(inv[inv.size() - 1]) & 0x80) break;
    }
    const quint32 ponteiros = Le32(cabecalho, 20);
    if (ponteiros == 0) return QStringLiteral("o cabeçalho do arquivo não aponta onde o banco guarda as suas páginas");
    QByteArray pag;
    const QString erro = confere(ponteiros, PaginaPonteiros, QStringLiteral("a página de ponteiros"), pag);
    if (!erro.isEmpty()) return erro;
    if (estruturaDo3) {
        const QString transacoes =
            ConfereInventarioDeTransacoes(f, cabecalho, pagina, ponteiros, variosArquivos, cortado);
        if (!transacoes.isEmpty()) return transacoes;
    }
    const qint64 paginasNoArquivo = QFileInfo(f.fileName()).size() / pagina;
    if (!variosArquivos && maiorUsada >= paginasNoArquivo) return cortado;
    return {};
}

} // namespace

QString ConfereCabecalhoBanco(const TParametrosConexao& p)
{
    // O banco de um servidor em outro computador não se lê daqui: quem diz
    // se ele abre é o servidor, na conexão.
    if (ConexaoEmRede(p.Tipo)) return {};
    const QString arquivo = QDir::cleanPath(CaminhoPrograma(p.LocalBanco.trimmed()));
    QFile f(arquivo);
    // O arquivo que falta é criado pela partida; o que não se lê daqui (o do
    // serviço do Firebird, de outro usuário) fica para o servidor dizer.
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return {};
    QByteArray cabecalho = f.read(1024);
    const qint64 tamanho = f.size();
    const auto danificado = [&](const QString& motivo) {
        return MensagemBancoDanificado(p, EQuor(motivo)) + QuebraMensagem + QStringLiteral("Detalhe: ") + motivo;
    };
    if (cabecalho.size() < 1024) return danificado(QStringLiteral("o arquivo é pequeno demais para um banco"));
    const auto u16 = [&](int i) { return unsigned(uchar(cabecalho[i])) | (unsigned(uchar(cabecalho[i + 1])) << 8); };
    // A primeira página é a de cabeçalho (tipo 1), de tamanho potência de 2
    // entre 1 e 32 KB, e o arquivo é feito de páginas inteiras.
    const unsigned pagina = u16(16);
    const bool tamanhoValido = pagina >= 1024 && pagina <= 32768 && (pagina & (pagina - 1)) == 0;
    if (uchar(cabecalho[0]) != PaginaCabecalho || !tamanhoValido)
        return danificado(QStringLiteral("a primeira página do arquivo não é o cabeçalho de um banco do Firebird"));
    const unsigned ods = u16(18);
    if (!(ods & 0x8000)) return danificado(QStringLiteral("o cabeçalho do arquivo não traz uma estrutura conhecida"));
    const int maior = int(ods & 0x7FFF);
    const int menor = int(u16(64));
    const int suportada = EstruturaSuportada();
    // O servidor instalado pode ser de outra versão: ele decide.
    if (p.Tipo == TTipoConexao::tcEmbarcado && maior > suportada && maior < 64)
        return MensagemEstruturaMaisNova(QDir::toNativeSeparators(arquivo),
                                         QString::number(maior) + QLatin1Char('.') + QString::number(menor), suportada);
    if (maior < 10 || maior > 64)
        return danificado(QStringLiteral("o cabeçalho do arquivo traz uma estrutura desconhecida (") +
                          QString::number(maior) + QLatin1Char(')'));
    if (tamanho % pagina != 0)
        return danificado(QStringLiteral("o arquivo não termina numa página inteira (ficou cortado)"));
    // As páginas que o banco diz usar, nas estruturas cujo inventário o
    // programa conhece (a do Firebird 3 e a do 4 e do 5).
    if (maior != 12 && maior != 13) return {};
    if (u16(42) & CabecalhoCopiaIncremental) return {};
    cabecalho += f.read(qint64(pagina) - cabecalho.size());
    if (cabecalho.size() < qsizetype(pagina)) return danificado(QStringLiteral("o arquivo acaba na primeira página"));
    const QString paginas = ConferePaginasDoBanco(f, cabecalho, pagina, maior == 12);
    if (!paginas.isEmpty()) return danificado(paginas);
    return {};
}

TCausaAbertura CausaFalhaAbertura(const TParametrosConexao& p, const std::exception& e)
{
    TCausaAbertura c;
    const QString CR = QuebraMensagem;
    if (TemCodigoOuTexto(e, LoginRecusadoFirebird)) {
        const QString usuario = p.Usuario.isEmpty() ? QStringLiteral("SYSDBA") : p.Usuario;
        const QString onde = ConexaoEmRede(p.Tipo) || p.Tipo == TTipoConexao::tcInstalado
                                 ? QStringLiteral("O servidor Firebird") +
                                       (p.Servidor.isEmpty() ? QString() : QStringLiteral(" em \"") + p.Servidor + QLatin1Char('"'))
                                 : QStringLiteral("O Firebird");
        c.SenhaRecusada = true;
        c.Titulo = QStringLiteral("Senha do banco de dados recusada");
        c.Mensagem = onde + QStringLiteral(" recusou o usuário \"") + usuario +
                     QStringLiteral("\" com a senha guardada nesta estação: a senha do servidor foi trocada, ou o "
                                    "usuário não existe nele.") +
                     CR +
                     QStringLiteral("Os dados não foram tocados. Peça a senha nova ao responsável pelo servidor e "
                                    "digite-a na caixa que vem a seguir: ela fica guardada, cifrada, no Config.ini "
                                    "desta estação, e o sistema abre de novo com ela.");
        return c;
    }
    // O servidor que não atende, ou a porta atendida por outro programa: qual
    // computador, qual porta e o que conferir (o texto do servidor fica no
    // Erros.log).
    const bool temServidor = ConexaoEmRede(p.Tipo) || p.Tipo == TTipoConexao::tcInstalado;
    const QString computador = p.Servidor.trimmed().isEmpty() ? QStringLiteral("localhost") : p.Servidor.trimmed();
    const QString porta = QString::number(p.Porta > 0 ? p.Porta : 3050);
    const QString ondeConfigurar =
        QStringLiteral("Configurações > Dados > Banco de Dados (no Config.ini da estação, chaves \"IP Servidor Banco\" "
                       "e \"Porta Banco\")");
    if (temServidor && TemCodigoOuTexto(e, ConexaoRecusadaFirebird)) {
        c.Titulo = QStringLiteral("Porta do banco de dados com outro programa");
        c.Mensagem = QStringLiteral("No computador \"") + computador + QStringLiteral("\", a porta ") + porta +
                     QStringLiteral(" respondeu, mas quem respondeu não é o servidor Firebird: outro programa usa "
                                    "essa porta, ou a porta configurada nesta estação está errada.") +
                     CR +
                     QStringLiteral("Os dados não foram tocados. Confira a porta em ") + ondeConfigurar +
                     QStringLiteral(": ela tem de ser a do serviço Firebird daquele computador (3050, se ninguém a "
                                    "mudou). Se estiver certa, feche ou mude de porta o programa que a ocupa, e abra "
                                    "o sistema de novo. Se não souber fazer isso, chame o suporte.");
        return c;
    }
    if (temServidor && (TemCodigoOuTexto(e, CodigoFirebird::ErroRede) || TemCodigoOuTexto(e, CodigoFirebird::ErroConexaoRede))) {
        c.Titulo = QStringLiteral("Servidor do banco de dados fora do ar");
        c.Mensagem = QStringLiteral("O servidor do banco de dados no computador \"") + computador +
                     QStringLiteral("\", porta ") + porta +
                     QStringLiteral(", não atendeu: o computador está desligado ou fora da rede, o serviço Firebird "
                                    "não está ativo nele, ou o endereço ou a porta configurados nesta estação estão "
                                    "errados.") +
                     CR +
                     QStringLiteral("Os dados não foram tocados. Confira, nesta ordem: se o computador \"") +
                     computador +
                     QStringLiteral("\" está ligado e na mesma rede desta estação; se o serviço Firebird está ativo "
                                    "nele; se o endereço e a porta em ") +
                     ondeConfigurar +
                     QStringLiteral(" são os dele; se um firewall não bloqueia a porta ") + porta +
                     QStringLiteral(". Depois abra o sistema de novo; se o erro continuar, chame o suporte.");
        return c;
    }
    if (TemCodigoOuTexto(e, EstruturaEmDiscoFirebird)) {
        // "found on-disk structure version 13.0, support 12.2"
        static const QRegularExpression versoes(QStringLiteral("found[^0-9]*(\\d+(?:\\.\\d+)?)[^0-9]+support[^0-9]*(\\d+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto m = versoes.match(TextoErro(e));
        const QString achada = m.hasMatch() ? m.captured(1) : QStringLiteral("desconhecida");
        const int suportada = m.hasMatch() ? m.captured(2).toInt() : EstruturaSuportada();
        const bool maisNova = !m.hasMatch() || achada.section(QLatin1Char('.'), 0, 0).toInt() > suportada;
        c.Titulo = QStringLiteral("Banco de dados de outra versão");
        if (maisNova) {
            c.Mensagem = MensagemEstruturaMaisNova(TextoConexao(p), achada, suportada);
        } else {
            c.Mensagem = QStringLiteral("O banco de dados \"") + TextoConexao(p) +
                         QStringLiteral("\" foi gravado por uma versão antiga do Firebird (estrutura em disco ") +
                         achada + QStringLiteral("), que o Firebird deste programa não abre.") + CR +
                         QStringLiteral("Os dados estão no arquivo: não o apague. Chame o suporte para convertê-lo "
                                        "(backup e restauração com a versão nova).");
        }
        return c;
    }
    return c;
}

QString MensagemBancoDanificado(const TParametrosConexao& p, const std::exception& e, TQuorDB* db)
{
    const QString arquivo = TextoConexao(p);
    // Sem o banco `db` (a abertura falhou) o arquivo nem chegou a abrir.
    const QString oQueHouve =
        (ArquivoNaoEBanco(e) || !db)
            ? QStringLiteral("O arquivo \"") + arquivo +
                  QStringLiteral("\" não é um banco de dados que o Firebird consiga abrir: a criação dele pode ter "
                                 "sido interrompida (uma queda de energia, por exemplo), ou o arquivo foi danificado "
                                 "ou trocado por outro.")
            : QStringLiteral("O banco de dados \"") + arquivo +
                  QStringLiteral("\" está danificado: parte dele não pôde ser lida (o arquivo ficou menor do que o "
                                 "banco diz ter, ou tem páginas estragadas), por uma queda de energia ou um defeito "
                                 "do disco, por exemplo.");
    if (ConexaoEmRede(p.Tipo)) return oQueHouve + QuebraMensagem + ConselhoBancoDoServidor();
    // A loja vem antes de tudo: o arquivo ainda guarda os dados dela.
    if (PastaDeLoja(db))
        return QStringLiteral("Não apague nem substitua o arquivo do banco de dados: chame o suporte; ") +
               TextoPastaBackups() + QuebraMensagem + oQueHouve + QuebraMensagem +
               QStringLiteral("Não use o sistema até o suporte conferir o banco.");
    return oQueHouve + QuebraMensagem +
           QStringLiteral("Se o sistema ainda não foi usado neste computador (nenhum cadastro, venda ou nota), feche o "
                          "programa, renomeie ou apague esse arquivo e abra o programa de novo: um banco novo será "
                          "criado.") +
           QuebraMensagem +
           QStringLiteral("Se ele guarda os dados da loja, não o apague nem o substitua: chame o suporte; ") +
           TextoPastaBackups();
}

void TQuorDB::VersaoFirebird(QString& versao)
{
    versao.clear();
    try {
        TTransacao transacao(*this);
        OpenSQL(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM','ENGINE_VERSION') AS VERSION FROM RDB$DATABASE"));
        versao = Query.FieldByName(QStringLiteral("VERSION")).AsString();
        Query.Close();
    } catch (const EBancoEmUso&) {
        throw; // a mensagem já diz o que houve e o que fazer
    } catch (const std::exception& e) {
        // A senha guardada que não se lê: a mensagem dela já traz a causa e o
        // que fazer.
        if (Conexao.SemSenha()) throw;
        if (BancoDanificado(e))
            throw EBancoDanificado(MensagemBancoDanificado(Conexao.Parametros(), e),
                                   LocalQuorDB(QStringLiteral("VersaoFirebird"), __LINE__) + QStringLiteral(": ") +
                                       TextoErro(e));
        Lanca(QStringLiteral("VersaoFirebird"), __LINE__,
              QStringLiteral("Não foi possível acessar o banco de dados em \"") + Conexao.Parametros().LocalBanco + QStringLiteral("\""),
              TextoErro(e));
    }
    CriaTabelas();
}

void TQuorDB::CriaTabelas()
{
    for (const TTabelaSchema& tabela : TabelasDoSchema()) {
        // Um pedido de encerramento (a thread da partida interrompida) para
        // a criação entre uma tabela e outra: cada tabela criada fica inteira,
        // e a próxima partida cria as que faltam.
        if (QThread::currentThread()->isInterruptionRequested())
            throw EQuor(QStringLiteral("A criação das tabelas do banco foi interrompida por um pedido de "
                                       "encerramento; a próxima partida a completa."));
        try {
            if (CriaTabelaInteira(*this, tabela) &&
                tabela.Nome.compare(QLatin1String("TRIB_INTER"), Qt::CaseInsensitive) == 0)
                CriaVinculosTribInter();
        } catch (const std::exception& e) {
            DesfazTransacao(*this);
            if (BancoDanificado(e))
                throw EBancoDanificado(MensagemBancoDanificado(Conexao.Parametros(), e, this),
                                       LocalQuorDB(QStringLiteral("CriaTabelas"), __LINE__) + QStringLiteral(": ") +
                                           TextoErro(e));
            throw EQuor(MensagemEstruturaIncompleta(*this, tabela.Nome, TextoErro(e)));
        }
    }
    AtualizaEstrutura();
}

void TQuorDB::CriaVinculosTribInter()
{
    for (const TVinculo& v : Vinculos)
        InsereTribInter(QString::fromUtf8(v.CFOPInterno), v.CSTInterno, QString::fromUtf8(v.CFOPInter), v.CSTInter);
}

void TQuorDB::AtualizaEstrutura()
{
    AlargaColuna(QStringLiteral("NF"), QStringLiteral("XMOTIVO"), 1020);
    // Quando a versão da NF começou a sair pela última vez (a posse da
    // transmissão): bancos de antes dela ganham a coluna vazia.
    CriaColunaQueFalta(*this, QStringLiteral("NF_ENVIOS"), QStringLiteral("TENTATIVA"), QStringLiteral("TIMESTAMP"));
    // Quem tem a posse (a estação e o processo da tentativa): a de um processo
    // que já não existe nesta estação é retomada na hora.
    CriaColunaQueFalta(*this, QStringLiteral("NF_ENVIOS"), QStringLiteral("POSSE"), QStringLiteral("VARCHAR(120)"));
    // A mesma posse nas versões do CT-e, do CT-e OS e do MDF-e: as de bancos
    // de antes dela ficam sem posse gravada e só o prazo as solta.
    CriaColunaQueFalta(*this, QStringLiteral("DOC_ENVIOS"), QStringLiteral("POSSE"), QStringLiteral("VARCHAR(120)"));
    // A estação que fez a nota (a dona dela até o desfecho): as notas de
    // bancos de antes dela ficam sem dona, e a partida de uma estação só as
    // retoma quando a posse delas venceu pelo prazo.
    CriaColunaQueFalta(*this, QStringLiteral("NF"), QStringLiteral("ESTACAO"), QStringLiteral("VARCHAR(120)"));
    // A ficha da última partida de cada estação: as linhas de antes dela
    // ficam sem ficha, e a primeira pasta que parte com ela fica com a linha.
    CriaColunaQueFalta(*this, QStringLiteral("ESTACOES"), QStringLiteral("FICHA"), QStringLiteral("VARCHAR(40)"));
    // A situação da nota de compra na SEFAZ só pela palavra dela (a resposta
    // assinada, a consulta ou a distribuição): DIGVAL é o digest da
    // assinatura conferida do fornecedor, a que a resposta se liga; CSTAT
    // vazio é "ainda não confirmada". Bancos de antes delas ficam com as
    // entradas a confirmar.
    for (const auto& [coluna, tipo] : {std::pair{"DIGVAL", "VARCHAR(60)"}, std::pair{"CSTAT", "SMALLINT"},
                                       std::pair{"NPROT", "VARCHAR(60)"},
                                       std::pair{"XMOTIVO", "VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"},
                                       std::pair{"DATA_AUTORIZACAO", "TIMESTAMP"}})
        CriaColunaQueFalta(*this, QStringLiteral("ENTRADA_XML"), QString::fromLatin1(coluna), QString::fromLatin1(tipo));
    // A palavra seguinte da SEFAZ sobre a nota de compra: o cancelamento
    // (protocolo e registro dele, à parte dos da autorização) e o digest da
    // versão que ela autorizou quando não é a guardada (outro conteúdo).
    for (const auto& [coluna, tipo] : {std::pair{"NPROT_CANCELAMENTO", "VARCHAR(60)"},
                                       std::pair{"DATA_CANCELAMENTO", "TIMESTAMP"},
                                       std::pair{"DIGVAL_AUTORIZADO", "VARCHAR(60)"}})
        CriaColunaQueFalta(*this, QStringLiteral("ENTRADA_XML"), QString::fromLatin1(coluna), QString::fromLatin1(tipo));
    // O documento da distribuição recusado na conferência fica guardado com
    // o NSU, o motivo e o docZip como veio: bancos de antes dele ganham as
    // colunas vazias.
    CriaColunaQueFalta(*this, QStringLiteral("DFE"), QStringLiteral("MOTIVO_RECUSA"),
                       QStringLiteral("VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI"));
    CriaColunaQueFalta(*this, QStringLiteral("DFE"), QStringLiteral("DOCZIP"), QStringLiteral("BLOB SUB_TYPE TEXT"));
    // A situação única da chave de uma nota de compra: cancelada, uma vez
    // sabido, para sempre. O banco de antes dela ganha a coluna com os
    // cancelamentos que já guardava (a nota ou o resumo cancelado da
    // distribuição, o evento de cancelamento do emitente da chave, a entrada
    // que a consulta deu como cancelada). Se a partida cair entre a coluna e
    // esta carga, o que já estava guardado segue valendo pela entrada (CSTAT)
    // e pelas linhas da distribuição marcadas, e o próximo fato da chave a
    // marca.
    if (TabelaExiste(QStringLiteral("COMPRA_CHAVES")) &&
        !ColunaExiste(QStringLiteral("COMPRA_CHAVES"), QStringLiteral("CANCELADA"))) {
        CriaColunaQueFalta(*this, QStringLiteral("COMPRA_CHAVES"), QStringLiteral("CANCELADA"),
                           QStringLiteral("BOOLEAN DEFAULT FALSE NOT NULL"));
        if (ColunaExiste(QStringLiteral("COMPRA_CHAVES"), QStringLiteral("CANCELADA"))) {
            try {
                ExecuteSQL(QStringLiteral(
                               "MERGE INTO COMPRA_CHAVES K\n"
                               "USING (SELECT DISTINCT CHAVE FROM DFE\n"
                               "       WHERE CHAR_LENGTH(CHAVE) = 44 AND ((TIPO IN (1, 2) AND SITUACAO = 3)\n"
                               "          OR (TPEVENTO IN (110111, 110112)\n"
                               "              AND LPAD(CNPJ_EMIT, 14, '0') = SUBSTRING(CHAVE FROM 7 FOR 14)))\n"
                               "       UNION\n"
                               "       SELECT CHAVE FROM ENTRADA_XML\n"
                               "       WHERE CHAR_LENGTH(CHAVE) = 44 AND CSTAT IN (101, 151, 155)) C\n"
                               "ON K.CHAVE = C.CHAVE\n"
                               "WHEN MATCHED THEN UPDATE SET CANCELADA = TRUE\n"
                               "WHEN NOT MATCHED THEN INSERT (CHAVE, ATUALIZACAO, CANCELADA)\n"
                               "  VALUES (C.CHAVE, CURRENT_TIMESTAMP, TRUE)"),
                           true);
            } catch (const std::exception& e) {
                DesfazTransacao(*this);
                GravaLog(QStringLiteral("AtualizaEstrutura"),
                         QStringLiteral("os cancelamentos guardados não foram levados às chaves de compra: ") +
                             TextoErro(e));
            }
        }
    }
    // A linha do carrinho faturada de uma mesa ou de um pedido guarda o item
    // de lá: tirada do carrinho, o item volta para a origem.
    AdicionaColuna(QStringLiteral("CAIXA_ITENS"), QStringLiteral("ID_MESA_ITEM"), QStringLiteral("INTEGER"));
    AdicionaColuna(QStringLiteral("CAIXA_ITENS"), QStringLiteral("ID_PEDIDO_ITEM"), QStringLiteral("INTEGER"));
    // O item da venda guarda a mesma origem: tirado de uma venda fechada, ele
    // também volta para a mesa ou o pedido.
    AdicionaColuna(QStringLiteral("VENDA_ITENS"), QStringLiteral("ID_MESA_ITEM"), QStringLiteral("INTEGER"));
    AdicionaColuna(QStringLiteral("VENDA_ITENS"), QStringLiteral("ID_PEDIDO_ITEM"), QStringLiteral("INTEGER"));
    // O estorno de uma venda de caixa já fechado é um pagamento negativo no
    // caixa aberto marcado como tal, e a venda guarda quanto dela foi
    // estornado (recalculado com a situação dela).
    AdicionaColuna(QStringLiteral("PAGAMENTOS"), QStringLiteral("ESTORNO_VENDA"), QStringLiteral("BOOLEAN"));
    AdicionaColuna(QStringLiteral("VENDAS"), QStringLiteral("ESTORNADO"), QStringLiteral("NUMERIC(15,4)"));
    // A venda devolvida inteira (o estorno do que ela recebeu e as parcelas
    // em aberto canceladas com ele): nem paga, nem devida.
    AdicionaColuna(QStringLiteral("VENDAS"), QStringLiteral("DEVOLVIDA"), QStringLiteral("BOOLEAN"));
    for (const TRenomeio& r : Renomeios) RenomeiaTrib(QString::fromUtf8(r.De), QString::fromUtf8(r.Para));
    for (const TTribNova& t : TribsNovas) InsereTrib(QString::fromUtf8(t.Descr), QString::fromUtf8(t.CFOP), t.ICMS_CST, 49, 49, 99);
    CriaVinculosTribInter();
    // A forma de pagamento 18 nasceu com a descrição escrita errado; só o
    // texto errado de fábrica é trocado (o ID, que é o que as vendas e as
    // notas guardam, não muda).
    if (TabelaExiste(QStringLiteral("FORMAS_PAGAMENTO")))
        ExecuteSQL(QStringLiteral("UPDATE FORMAS_PAGAMENTO SET DESCR = 'TRANSFERÊNCIA BANCÁRIA' "
                                  "WHERE ID = 18 AND DESCR = 'TRANFERÊNCIA BANCÁRIA'"),
                   true);
    PassaNumerosAnotados(*this);
    RemoveIndicesRepetidos();
    RemoveIndicesAposentados(*this);
    ConfereReferenciasSemIndices(*this);
}

int TQuorDB::RemoveIndicesRepetidos()
{
    // O índice de uma chave já atende às buscas pelas suas colunas; um índice
    // comum sobre as mesmas colunas (na mesma ordem e no mesmo sentido) só
    // custa mais uma página gravada a cada linha incluída. Fica tudo o que
    // tem outro papel: índice único, de expressão, de outra ordem ou sentido,
    // ou de colunas a mais ou a menos.
    Query.Close();
    Query.SetSQL(QStringLiteral(
        "SELECT TRIM(I.RDB$INDEX_NAME) AS INDICE FROM RDB$INDICES I "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$UNIQUE_FLAG, 0) = 0 "
        "AND I.RDB$EXPRESSION_BLR IS NULL AND I.RDB$FOREIGN_KEY IS NULL "
        "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS P WHERE P.RDB$INDEX_NAME = I.RDB$INDEX_NAME) "
        "AND EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
        "  JOIN RDB$INDICES K ON K.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "  WHERE C.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
        "  AND C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
        "  AND COALESCE(K.RDB$INDEX_INACTIVE, 0) = 0 "
        "  AND COALESCE(K.RDB$INDEX_TYPE, 0) = COALESCE(I.RDB$INDEX_TYPE, 0) "
        "  AND K.RDB$SEGMENT_COUNT = I.RDB$SEGMENT_COUNT "
        "  AND NOT EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "    AND NOT EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS T WHERE T.RDB$INDEX_NAME = K.RDB$INDEX_NAME "
        "      AND T.RDB$FIELD_NAME = S.RDB$FIELD_NAME AND T.RDB$FIELD_POSITION = S.RDB$FIELD_POSITION))) "
        "ORDER BY I.RDB$RELATION_NAME, I.RDB$INDEX_NAME"));
    AbreConsulta();
    QStringList repetidos;
    for (const auto& linha : Query.Linhas()) repetidos << linha[0].AsString();
    Query.Close();
    Conexao.Commit();

    int removidos = 0;
    for (const QString& indice : repetidos) {
        // O nome vem do catálogo do banco; entre aspas vale também o criado
        // com minúsculas.
        QString nome = indice;
        nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        try {
            ExecuteSQL(QStringLiteral("DROP INDEX \"") + nome + QLatin1Char('"'), true);
            ++removidos;
        } catch (const std::exception& e) {
            // Em uso por outra estação (ou já apagado por ela): o índice a
            // mais não atrapalha, e a próxima partida tenta de novo.
            DesfazTransacao(*this);
            GravaLog(QStringLiteral("RemoveIndicesRepetidos"),
                     QStringLiteral("o índice ") + indice + QStringLiteral(" fica para a próxima partida: ") + TextoErro(e));
        }
    }
    return removidos;
}

bool TQuorDB::TabelaExiste(const QString& nome)
{
    Query.Close();
    Query.SetSQL(QStringLiteral("SELECT COUNT(*) QTD FROM RDB$RELATIONS WHERE RDB$FLAGS=1 AND RDB$RELATION_NAME = :NOME"));
    Query.ParamByName(QStringLiteral("NOME")).SetString(nome.trimmed().toUpper());
    AbreConsulta();
    return Query.FieldByName(QStringLiteral("QTD")).AsInteger() > 0;
}

bool TQuorDB::TabelaVazia(const QString& tabela)
{
    if (!TabelaExiste(tabela)) return true;
    OpenSQL(QStringLiteral("SELECT COUNT(*) QTD FROM ") + tabela.trimmed().toUpper());
    return Query.FieldByName(QStringLiteral("QTD")).AsInteger() == 0;
}

bool TQuorDB::ColunaVazia(const QString& tabela, const QString& coluna)
{
    if (!TabelaExiste(tabela) || !ColunaExiste(tabela, coluna)) return false;
    OpenSQL(QStringLiteral("SELECT COUNT(*) QTD FROM ") + tabela.trimmed().toUpper() + QStringLiteral(" WHERE ") +
            coluna.trimmed().toUpper() + QStringLiteral(" IS NOT NULL"));
    return Query.FieldByName(QStringLiteral("QTD")).AsInteger() == 0;
}

bool TQuorDB::ColunaExiste(const QString& tabela, const QString& coluna)
{
    if (!Colunas) {
        OpenSQL(QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) AS COLUNA "
                               "FROM RDB$RELATION_FIELDS RF INNER JOIN RDB$RELATIONS R ON (R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME) "
                               "WHERE R.RDB$FLAGS = 1"));
        auto lista = std::make_unique<std::set<QString>>();
        for (const auto& linha : Query.Linhas()) lista->insert(linha[0].AsString());
        Query.Close();
        Colunas = std::move(lista);
    }
    return Colunas->count(tabela.trimmed().toUpper() + QLatin1Char('.') + coluna.trimmed().toUpper()) > 0;
}

bool TQuorDB::AdicionaColuna(const QString& tabela, const QString& coluna, const QString& tipo)
{
    if (!TabelaExiste(tabela) || ColunaExiste(tabela, coluna)) return false;
    const QString t = tabela.trimmed().toUpper();
    const QString c = coluna.trimmed().toUpper();
    // Nomes e tipo são constantes do programa, nunca texto de fora.
    ExecuteSQL(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") + c + QLatin1Char(' ') + tipo, true);
    if (Colunas) Colunas->insert(t + QLatin1Char('.') + c);
    return true;
}

bool TQuorDB::AlargaColuna(const QString& tabela, const QString& coluna, int tamanho)
{
    if (tamanho <= 0) return false;
    if (!TabelaExiste(tabela) || !ColunaExiste(tabela, coluna)) return false;
    const QString t = tabela.trimmed().toUpper();
    const QString c = coluna.trimmed().toUpper();
    Query.Close();
    Query.SetSQL(QStringLiteral("SELECT F.RDB$FIELD_TYPE AS TIPO, F.RDB$CHARACTER_LENGTH AS TAMANHO "
                                "FROM RDB$RELATION_FIELDS RF INNER JOIN RDB$FIELDS F ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE) "
                                "WHERE TRIM(RF.RDB$RELATION_NAME) = :TABELA AND TRIM(RF.RDB$FIELD_NAME) = :COLUNA"));
    Query.ParamByName(QStringLiteral("TABELA")).SetString(t);
    Query.ParamByName(QStringLiteral("COLUNA")).SetString(c);
    AbreConsulta();
    if (Query.Eof()) return false;
    const int tipo = Query.FieldByName(QStringLiteral("TIPO")).AsInteger();
    const int atual = Query.FieldByName(QStringLiteral("TAMANHO")).AsInteger();
    Query.Close();
    if (tipo != 37 || atual >= tamanho) return false;
    // Tabela e coluna existem no catálogo: os nomes são do próprio banco.
    ExecuteSQL(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ALTER COLUMN ") + c + QStringLiteral(" TYPE VARCHAR(") +
                   QString::number(tamanho) + QStringLiteral(")"),
               true);
    return true;
}

void TQuorDB::RenomeiaTrib(const QString& de, const QString& para)
{
    try {
        TTransacao transacao(*this);
        Query.Close();
        Query.SetSQL(QStringLiteral("UPDATE TRIB SET DESCR = :PARA, VERSAO = VERSAO + 1 WHERE DESCR = :DE"));
        Query.ParamByName(QStringLiteral("PARA")).SetString(para);
        Query.ParamByName(QStringLiteral("DE")).SetString(de);
        Query.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("ExecuteSQL"), __LINE__, QStringLiteral("Erro ao executar comando SQL!"), TextoErro(e));
    }
}

void TQuorDB::InsereTrib(const QString& descr, const QString& cfop, int icmsCst, int pisCst, int cofinsCst, int ipiCst)
{
    try {
        TTransacao transacao(*this);
        Query.Close();
        Query.SetSQL(QStringLiteral(
            "INSERT INTO TRIB (DESCR, CFOP, ICMS_ORIGEM, ICMS_CST, PIS_CST, COFINS_CST, IPI_CST, IBSCBS_CST, CCLASSTRIB, "
            "IBS_PORCENT, CBS_PORCENT, IS_CST, CCLASSTRIB_IS, IS_PORCENT) "
            "SELECT CAST(:DESCR AS VARCHAR(128)), CAST(:CFOP AS VARCHAR(4)), 0, CAST(:ICMS_CST AS INTEGER), "
            "CAST(:PIS_CST AS INTEGER), CAST(:COFINS_CST AS INTEGER), CAST(:IPI_CST AS INTEGER), "
            "-1, '', 0, 0, -1, '', 0 FROM RDB$DATABASE "
            "WHERE NOT EXISTS (SELECT 1 FROM TRIB WHERE CFOP = :CFOP AND ICMS_CST = :ICMS_CST)"));
        Query.ParamByName(QStringLiteral("DESCR")).SetString(descr);
        Query.ParamByName(QStringLiteral("CFOP")).SetString(cfop);
        Query.ParamByName(QStringLiteral("ICMS_CST")).SetInteger(icmsCst);
        Query.ParamByName(QStringLiteral("PIS_CST")).SetInteger(pisCst);
        Query.ParamByName(QStringLiteral("COFINS_CST")).SetInteger(cofinsCst);
        Query.ParamByName(QStringLiteral("IPI_CST")).SetInteger(ipiCst);
        Query.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("ExecuteSQL"), __LINE__, QStringLiteral("Erro ao executar comando SQL!"), TextoErro(e));
    }
}

void TQuorDB::InsereTribInter(const QString& cfopInterno, int cstInterno, const QString& cfopInter, int cstInter)
{
    try {
        TTransacao transacao(*this);
        Query.Close();
        Query.SetSQL(QStringLiteral(
            "INSERT INTO TRIB_INTER (ID_TRIB_INTERNO, ID_TRIB_FINAL, ID_TRIB_REVENDA) "
            "SELECT FIRST 1 I.ID, F.ID, F.ID FROM TRIB I, TRIB F "
            "WHERE I.CFOP = :CFOP_INTERNO AND I.ICMS_CST = :CST_INTERNO "
            "AND F.CFOP = :CFOP_INTER AND F.ICMS_CST = :CST_INTER "
            "AND NOT EXISTS (SELECT 1 FROM TRIB_INTER T WHERE T.ID_TRIB_INTERNO IN (I.ID, F.ID) "
            "OR T.ID_TRIB_FINAL IN (I.ID, F.ID) OR T.ID_TRIB_REVENDA IN (I.ID, F.ID)) "
            "ORDER BY I.ID, F.ID"));
        Query.ParamByName(QStringLiteral("CFOP_INTERNO")).SetString(cfopInterno);
        Query.ParamByName(QStringLiteral("CST_INTERNO")).SetInteger(cstInterno);
        Query.ParamByName(QStringLiteral("CFOP_INTER")).SetString(cfopInter);
        Query.ParamByName(QStringLiteral("CST_INTER")).SetInteger(cstInter);
        Query.ExecSQL();
        transacao.Confirma();
    } catch (const std::exception& e) {
        Lanca(QStringLiteral("ExecuteSQL"), __LINE__, QStringLiteral("Erro ao executar comando SQL!"), TextoErro(e));
    }
}
