#pragma once
// TQuorDB: a única porta de entrada do banco Firebird. Cada operação cria o seu
// objeto, usa (uma transação) e o libera; o que não foi confirmado volta atrás
// quando o objeto é liberado.
//
//   TQuorDB db;
//   db.Query.SetSQL("SELECT NOME FROM USUARIOS WHERE ID = :ID");
//   db.Query.ParamByName("ID").SetInteger(1);
//   db.Query.Open();
//   QString nome = db.Query.FieldByName("NOME").AsString();
//
// A conexão (Conexao) usa a biblioteca cliente do Firebird: conjunto de
// caracteres UTF8, transação read committed sem espera e sem confirmação
// automática. Os anexos físicos ao banco são reaproveitados entre objetos
// (ver data/FirebirdCliente.h), com os comandos já preparados neles; cada
// objeto tem sempre a sua transação.
#include "data/QuorTypes.h"
#include "data/QuorListas.h"
#include "platform/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTime>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class IQuorProgresso;
struct TAcessoBanco;
namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IMessageMetadata;
}

// ---------------------------------------------------------------------------
// Parâmetros de conexão

struct TParametrosConexao {
    TTipoConexao Tipo = TTipoConexao::tcEmbarcado;
    QString Servidor;                        // nome ou IP (tipos com servidor)
    int Porta = 0;                           // 0 = porta padrão
    QString LocalBanco = QStringLiteral(".\\DB.fdb");
    QString Usuario = QStringLiteral("sysdba");
    QString Senha;                           // já decifrada; só em memória
};

// Parâmetros em uso: os definidos por DefineParametrosConexao (testes) ou os
// das configurações desta máquina. Pode lançar "Erro ao obter a senha do banco
// de dados!".
TParametrosConexao ParametrosConexao();
// Parâmetros lidos das configurações (Config), sem a substituição dos testes.
TParametrosConexao ParametrosConexaoDoConfig();
// Substitui, para todo o processo, os parâmetros das configurações
// (std::nullopt volta a usar as configurações).
void DefineParametrosConexao(std::optional<TParametrosConexao> parametros);
// Texto de conexão do Firebird: o caminho do arquivo (embarcado, resolvido
// contra a pasta do programa) ou "servidor/porta:caminho".
QString TextoConexao(const TParametrosConexao& p);

// Tempo máximo (ms) que uma escrita relativa espera por uma linha presa por
// outra transação (padrão 10 s); o valor dado vale para todo o processo
// (0 ou negativo volta ao padrão).
int LimiteEsperaTravaMs();
// Vezes que os nomes das colunas de um comando foram lidos do Firebird desde
// o início (testes e diagnóstico): uma por comando preparado, não por consulta.
quint64 ColunasLidas();
void DefineLimiteEsperaTravaMs(int ms);

// Fecha os anexos ociosos reaproveitados: chame antes de gbak/gfix, de uma
// restauração ou de apagar o arquivo do banco.
void LiberaConexoesBanco();

// ---------------------------------------------------------------------------
// Valores lidos e gravados

class TValorBanco {
public:
    enum class Tipo { Nulo, Texto, Inteiro, Decimal, Booleano, Data, Hora, DataHora, Real, Binario };

    TValorBanco() = default;
    static TValorBanco DeTexto(const QString& v);
    static TValorBanco DeInteiro(int64_t v);
    static TValorBanco DeDecimal(int64_t bruto, int escala); // bruto × 10^escala (escala ≤ 0)
    static TValorBanco DeCurrency(Currency v);
    static TValorBanco DeBooleano(bool v);
    static TValorBanco DeData(const QDate& v);
    static TValorBanco DeHora(const QTime& v);
    static TValorBanco DeDataHora(const QDateTime& v);
    static TValorBanco DeReal(double v);
    static TValorBanco DeBinario(const QByteArray& v);

    Tipo TipoValor() const { return m_tipo; }
    bool IsNull() const { return m_tipo == Tipo::Nulo; }

    // Conversões; NULL dá o vazio do tipo (texto vazio, 0, false, data inválida).
    QString AsString() const;
    int AsInteger() const;
    int64_t AsInt64() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    double AsDouble() const;
    QByteArray AsBytes() const;

    // Partes internas (para quem grava o valor no banco).
    int64_t Inteiro() const { return m_int; }
    int Escala() const { return m_escala; }
    const QByteArray& Bytes() const { return m_bytes; }
    double Real() const { return m_real; }

private:
    Tipo m_tipo = Tipo::Nulo;
    int64_t m_int = 0;    // inteiro, decimal bruto, booleano, data (dia juliano), hora (ms)
    int m_escala = 0;     // decimal
    double m_real = 0;
    QByteArray m_bytes;   // texto em UTF-8 ou binário
    QDateTime m_dataHora;
};

class TQuorQuery;

// Um parâmetro nomeado (":NOME") de uma consulta; o mesmo nome pode aparecer
// várias vezes no SQL e recebe o mesmo valor.
class TParametro {
public:
    const QString& Nome() const { return m_nome; }
    const TValorBanco& Valor() const { return m_valor; }

    TParametro& SetString(const QString& v) { m_valor = TValorBanco::DeTexto(v); return *this; }
    TParametro& SetInteger(int v) { m_valor = TValorBanco::DeInteiro(v); return *this; }
    TParametro& SetInt64(int64_t v) { m_valor = TValorBanco::DeInteiro(v); return *this; }
    TParametro& SetCurrency(Currency v) { m_valor = TValorBanco::DeCurrency(v); return *this; }
    TParametro& SetBoolean(bool v) { m_valor = TValorBanco::DeBooleano(v); return *this; }
    // Data/hora inválidas gravam NULL.
    TParametro& SetDate(const QDate& v) { m_valor = TValorBanco::DeData(v); return *this; }
    TParametro& SetTime(const QTime& v) { m_valor = TValorBanco::DeHora(v); return *this; }
    TParametro& SetDateTime(const QDateTime& v) { m_valor = TValorBanco::DeDataHora(v); return *this; }
    TParametro& SetDouble(double v) { m_valor = TValorBanco::DeReal(v); return *this; }
    TParametro& SetBytes(const QByteArray& v) { m_valor = TValorBanco::DeBinario(v); return *this; }
    TParametro& SetValor(const TValorBanco& v) { m_valor = v; return *this; }
    TParametro& Clear() { m_valor = TValorBanco(); return *this; }

private:
    friend class TQuorQuery;
    explicit TParametro(QString nome) : m_nome(std::move(nome)) {}
    QString m_nome;
    TValorBanco m_valor;
};

// Um campo da linha atual de uma consulta aberta.
class TCampo {
public:
    QString Nome() const;
    const TValorBanco& Valor() const;
    bool IsNull() const { return Valor().IsNull(); }
    QString AsString() const { return Valor().AsString(); }
    int AsInteger() const { return Valor().AsInteger(); }
    int64_t AsInt64() const { return Valor().AsInt64(); }
    Currency AsCurrency() const { return Valor().AsCurrency(); }
    bool AsBoolean() const { return Valor().AsBoolean(); }
    QDate AsDate() const { return Valor().AsDate(); }
    QTime AsTime() const { return Valor().AsTime(); }
    QDateTime AsDateTime() const { return Valor().AsDateTime(); }
    double AsDouble() const { return Valor().AsDouble(); }
    QByteArray AsBytes() const { return Valor().AsBytes(); }

private:
    friend class TQuorQuery;
    TCampo(const TQuorQuery* q, int indice) : m_query(q), m_indice(indice) {}
    const TQuorQuery* m_query;
    int m_indice;
};

class TQuorConexao;
struct TAnaliseSQL;

// Consulta com parâmetros nomeados sobre a conexão do objeto. Open lê todas as
// linhas para a memória; a navegação (First, Next, Eof...) é sobre elas.
// Comandos com RETURNING devolvem uma linha (um UPDATE ... RETURNING que não
// acha linha devolve uma linha de NULLs: teste o valor, não a existência).
class TQuorQuery {
public:
    explicit TQuorQuery(TQuorConexao& conexao);
    ~TQuorQuery();
    TQuorQuery(const TQuorQuery&) = delete;
    TQuorQuery& operator=(const TQuorQuery&) = delete;

    // Texto SQL. Trocar o texto fecha a consulta e refaz a lista de parâmetros
    // (valores de parâmetros de mesmo nome são mantidos).
    void SetSQL(const QString& sql);
    void AddSQL(const QString& linha);
    void ClearSQL();
    const QString& SQL() const { return m_sql; }

    TParametro& ParamByName(const QString& nome);
    TParametro* FindParam(const QString& nome);
    int ParamCount() const;
    QStringList ParamNames() const;
    void ClearParams();

    // Executa e lê o resultado (SELECT, ou comando com RETURNING).
    void Open();
    // Executa (INSERT/UPDATE/DELETE/...); com RETURNING a linha fica legível
    // como em Open.
    void ExecSQL();
    // Escrita relativa (ESTOQUE = ESTOQUE + :DELTA, contador + 1): quando
    // outra estação mexe na mesma linha ao mesmo tempo, o comando (só ele: a
    // transação segue valendo) é repetido após uma pausa curta, até o tempo
    // de espera de trava (LimiteEsperaTravaMs); depois disso o conflito sobe como
    // sempre. Edições com conferência de VERSAO não usam isto: o conflito
    // delas é o aviso de registro alterado.
    void ExecSQLRelativo();
    void OpenRelativo();
    void Close();
    bool Active() const { return m_ativo; }
    // Linhas afetadas pelo último ExecSQL/Open de um comando. Num comando que
    // grava, a conta vem do servidor só quando pedida (uma ida a mais, que a
    // maioria dos comandos não paga); pedida logo depois da execução, antes de
    // trocar o texto da consulta.
    int64_t RowsAffected() const;

    // Navegação.
    bool Eof() const { return !m_ativo || m_linha >= int(m_linhas.size()); }
    bool Bof() const { return m_linha <= 0; }
    bool IsEmpty() const { return m_linhas.empty(); }
    int RecordCount() const { return int(m_linhas.size()); }
    int RecNo() const { return m_linha + 1; }
    void First() { m_linha = 0; }
    void Last() { m_linha = m_linhas.empty() ? 0 : int(m_linhas.size()) - 1; }
    void Next() { if (m_linha < int(m_linhas.size())) ++m_linha; }
    void Prior() { if (m_linha > 0) --m_linha; }
    void MoveTo(int indice) { m_linha = indice; }

    // Campos.
    int FieldCount() const { return m_campos.size(); }
    QStringList FieldNames() const { return m_campos; }
    int FieldIndex(const QString& nome) const; // -1 quando não existe
    bool FieldExists(const QString& nome) const { return FieldIndex(nome) >= 0; }
    TCampo FieldByName(const QString& nome) const; // lança quando não existe
    TCampo Fields(int indice) const;
    // Todas as linhas lidas (grades e relatórios).
    const std::vector<std::vector<TValorBanco>>& Linhas() const { return m_linhas; }

private:
    friend class TCampo;
    friend class TQuorConexao;
    void Executa(bool abrir);
    void ExecutaUmaVez();
    void ExecutaRelativo(bool abrir);
    // true quando o comando já estava preparado (desta consulta ou guardado).
    bool Prepara();
    void SoltaComando();
    void PoeCampos(const QStringList& campos, const QHash<QString, int>& indice);
    const TValorBanco& ValorAtual(int indice) const;

    void Analisa();

    TQuorConexao& m_conexao;
    QString m_sql;
    // O SQL com "?" no lugar dos nomes e o nome de cada "?" (nulo até a
    // primeira consulta aos parâmetros ou a preparação); dividida com as
    // outras consultas do mesmo texto, só leitura.
    std::shared_ptr<const TAnaliseSQL> m_analise;
    std::vector<std::unique_ptr<TParametro>> m_params; // um por nome, na ordem do primeiro uso
    Firebird::IStatement* m_comando = nullptr;
    Firebird::IAttachment* m_anexoComando = nullptr;
    unsigned m_tipoComando = 0;
    bool m_ativo = false;
    mutable int64_t m_afetadas = 0;
    // O comando que grava executou e a conta das linhas dele ainda não foi
    // pedida ao servidor.
    mutable bool m_afetadasNoServidor = false;
    QStringList m_campos;
    QHash<QString, int> m_indiceCampos;     // nome em maiúsculas -> primeira coluna com ele
    std::vector<std::vector<TValorBanco>> m_linhas;
    int m_linha = 0;
};

class TQuorDB;

// A conexão de um TQuorDB: um anexo ao banco e a transação do objeto.
// A conexão só de leitura (soLeitura) não tem transação própria: usa a de
// leitura guardada com o anexo (TransacaoDeLeitura), que não custa ao banco
// nem o começo nem o fim; Commit e Rollback só encerram a leitura do objeto
// (nada vai ao servidor), e qualquer gravação nela é recusada pelo banco.
class TQuorConexao {
public:
    explicit TQuorConexao(TParametrosConexao parametros, bool soLeitura = false);
    ~TQuorConexao();
    TQuorConexao(const TQuorConexao&) = delete;
    TQuorConexao& operator=(const TQuorConexao&) = delete;

    const TParametrosConexao& Parametros() const { return m_parametros; }
    void Connect();
    bool Connected() const { return m_anexo != nullptr; }
    // Desfaz o que não foi confirmado e solta o anexo.
    void Disconnect();
    // Confirma/desfaz a transação do objeto; a próxima operação abre outra.
    // Sem transação aberta é um erro (a gravação que devia estar nela se
    // perdeu no caminho), e com um escopo TTransacao aberto (o dono, ou um
    // emprestado) é recusado aqui: só o escopo dono a confirma (Confirma,
    // também num passo do meio) ou desfaz.
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_transacao != nullptr; }
    // Quem é esta conexão no processo (único enquanto ele vive, também para
    // a conexão criada no endereço de outra que já saiu) e quantas
    // transações ela já abriu: juntos dizem qual é a transação aberta agora.
    uint64_t Identidade() const { return m_identidade; }
    uint64_t TransacoesAbertas() const { return m_transacoes; }
    bool SoLeitura() const { return m_leitura; }
    // Um escopo TTransacao é dono da transação desta conexão (ou um escopo
    // emprestado está aberto): quem recebeu a conexão não a encerra.
    bool Emprestada() const { return m_dono != nullptr || m_emprestimos > 0; }
    // Senha do banco que não pôde ser obtida na criação do objeto: a conexão
    // levanta Mensagem no primeiro uso; Detalhe é o erro original (o backup
    // e a criação do banco o registram).
    void DefineErroSenha(const QString& mensagem, const QString& detalhe);
    bool SemSenha() const { return !m_erroSenha.isEmpty(); }
    const QString& DetalheErroSenha() const { return m_detalheErroSenha; }
    // Roda um comando sem parâmetros e sem resultado (DDL e afins).
    void ExecuteDirect(const QString& sql);

    // Acesso de baixo nível (conecta e abre a transação quando preciso).
    Firebird::IAttachment* Anexo();
    Firebird::ITransaction* Transacao();

private:
    friend class TQuorQuery;
    friend class TTransacao;
    friend void DesfazTransacao(TQuorDB& db) noexcept;
    // Confirmação e desfazimento sem a conferência do empréstimo (o escopo
    // dono, a desconexão).
    void ConfirmaAberta();
    void DesfazAberta();
    void Registra(TQuorQuery* q) { m_queries.push_back(q); }
    void Desregistra(TQuorQuery* q);
    void MarcaErro(const std::exception& e);
    void FimDaTransacao();
    // A leitura que falhou pela rede (ou pelo anexo derrubado) no primeiro
    // comando de um anexo reaproveitado: o anexo sai, e true diz que a mesma
    // leitura pode ir de novo num outro.
    bool LargaAnexoQueNaoRespondeu(const std::exception& e);

    TParametrosConexao m_parametros;
    std::unique_ptr<TAcessoBanco> m_acesso;
    Firebird::IAttachment* m_anexo = nullptr;
    Firebird::ITransaction* m_transacao = nullptr;
    bool m_saudavel = true;
    bool m_leitura = false;                 // só leitura: a transação é a do anexo
    // Leitura num anexo reaproveitado que ainda não respondeu a um comando
    // desta conexão (não há ida ao servidor só para conferir que ele vive).
    bool m_anexoPorConfirmar = false;
    bool m_mudouEstrutura = false;          // comando de estrutura na transação
    const void* m_dono = nullptr;           // o escopo TTransacao dono da transação
    int m_emprestimos = 0;                  // escopos emprestados abertos
    uint64_t m_desfeitas = 0;               // transações desfeitas nesta conexão
    uint64_t m_transacoes = 0;              // transações já abertas nesta conexão
    const uint64_t m_identidade = ProximaIdentidade();
    static uint64_t ProximaIdentidade();
    bool m_desfazerPedido = false;          // DesfazTransacao dentro de um escopo (já no log)
    QString m_erroSenha;
    QString m_detalheErroSenha;
    std::vector<TQuorQuery*> m_queries;
};

// ---------------------------------------------------------------------------
// Listas de consulta (combos): um item com o texto mostrado e o ID da linha.

// Parâmetros nomeados de uma consulta de lista (nome sem ":", valor).
using TParametrosLista = QList<QPair<QString, TValorBanco>>;

// ---------------------------------------------------------------------------

class TQuorDB {
public:
    // Lê os parâmetros de conexão; não conecta (a conexão abre no primeiro uso).
    // Uma senha que não pode ser decifrada levanta "Erro ao obter a senha do
    // banco de dados!" no primeiro uso da conexão (o backup e a criação do
    // banco a registram antes).
    TQuorDB();
    // Só para ler (a lista, o total, a nota da impressão): nenhuma transação
    // própria (ver TQuorConexao). Cada comando vê o que já estava confirmado
    // quando rodou, como na transação de sempre antes da primeira gravação.
    // Não serve a SELECT ... WITH LOCK, a GEN_ID, a procedimento que grava,
    // nem a leitura que tenha de ver o que o próprio objeto gravou (a
    // gravação é recusada pelo banco), nem às tabelas de monitoramento (MON$,
    // que o Firebird fotografa uma vez por transação: recusadas aqui).
    explicit TQuorDB(TSoLeitura);
    // Com parâmetros dados (ferramentas e testes).
    explicit TQuorDB(const TParametrosConexao& parametros);
    TQuorDB(const TParametrosConexao& parametros, TSoLeitura);
    ~TQuorDB();
    TQuorDB(const TQuorDB&) = delete;
    TQuorDB& operator=(const TQuorDB&) = delete;

    QString ArquivoBackup;
    bool OperacaoOK = false;
    // O que o último backup tem a dizer à loja além do resultado (a data do
    // computador que está errada); vazio quando nada.
    QString AvisoBackup;
    std::shared_ptr<IQuorProgresso> Progresso;
    // Catálogo de colunas ("TABELA.COLUNA"), lido no primeiro ColunaExiste.
    std::unique_ptr<std::set<QString>> Colunas;
    TQuorConexao Conexao;
    TQuorQuery Query;
    TQuorQuery Query2;

    bool ExecuteSQL(const QString& sql, bool commit);
    bool OpenSQL(const QString& sql);
    void GravaLog(const QString& metodo, const QString& mensagem);
    void setConfig(const QString& campo, const QString& valor);
    void getConfig(const QString& campo, QString& valor);
    bool ExisteValor(const QString& tabela, const QString& campo, const QString& valor, int id, int acao);
    bool ExisteDoc(const QString& tabela, const QString& cnpj, const QString& cpf, const QString& ie, int id, int acao);
    static bool ConflitoDeBloqueio(const std::exception& e);
    static bool ConflitoDeBloqueio(const QString& mensagem);

    // Estrutura do banco.
    void VersaoFirebird(QString& versao);
    void CriaTabelas();
    void AtualizaEstrutura();
    bool TabelaExiste(const QString& nome);
    bool TabelaVazia(const QString& tabela);
    bool ColunaVazia(const QString& tabela, const QString& coluna);
    bool ColunaExiste(const QString& tabela, const QString& coluna);
    bool AlargaColuna(const QString& tabela, const QString& coluna, int tamanho);
    // Inclui a coluna que falta num banco de uma versão anterior; false quando
    // a tabela não existe ou a coluna já está lá.
    bool AdicionaColuna(const QString& tabela, const QString& coluna, const QString& tipo);
    // Apaga os índices comuns que repetem um índice de chave (primária, única
    // ou estrangeira) da mesma tabela: mesmas colunas, na mesma ordem e no
    // mesmo sentido. O que não puder sair agora (em uso por outra estação)
    // fica para a próxima partida. Devolve quantos saíram.
    int RemoveIndicesRepetidos();
    void RenomeiaTrib(const QString& de, const QString& para);
    void InsereTrib(const QString& descr, const QString& cfop, int icmsCst, int pisCst, int cofinsCst, int ipiCst);
    void InsereTribInter(const QString& cfopInterno, int cstInterno, const QString& cfopInter, int cstInter);

    // --- Listas de consulta e combos (cache do processo) ---
    // As listas são lidas do banco uma vez por processo e guardadas pelo nome
    // até LimpaCacheLista. O cache é protegido por trava: a thread de partida
    // e a da interface podem usá-lo ao mesmo tempo. Todo valor de fora (UF,
    // código) vai ao banco como parâmetro.
    bool MunicipioPorCEP(int cep, QString& uf, QString& municipio, int& codMunic);
    // Conteúdo dos combos de consulta (a tela os põe no combo).
    TListaCombo CarregaComboBoxUF();
    TListaCombo CarregaComboBoxMunicipios(const QString& uf);
    TListaCombo CarregaComboBoxTipoVenda(bool comCliente);
    TListaCombo CarregaComboBoxFormaPagamento(int tipo);
    TListaCombo CarregaComboBoxFormaPagamentoFiltro();
    TListaCombo CarregaComboBoxVendedores();
    TListaCombo CarregaComboBoxBandeiraCartao();
    TListaCombo CarregaComboBoxTrib();
    // dicas (pode ser nullptr) recebe "código=descrição" de cada linha.
    TListaCombo CarregaComboBoxCENQ_IPI(QStringList* dicas);
    TListaCombo CarregaComboBoxCFOP(QStringList* dicas);
    TListaCombo CarregaComboBoxANP();
    TListaCombo CarregaComboBoxCClassTrib(int cst, QStringList* dicas, int modelo);
    TListaCombo CarregaComboBoxContabilidades();
    void EmailContabilidade(int id, QString& email);
    void ReducoesCClassTrib(const QString& cod, Currency& pRedIBS, Currency& pRedCBS);
    // Solta uma lista e a sua companheira "|DESCR"; chave vazia solta tudo.
    // Nunca levanta.
    static void LimpaCacheLista(const QString& chave);
    // Cópia da lista de nome chave (vazia quando não existe).
    static TListaItens ListaCache(const QString& chave);
    // A lista de nome chave; vazia, é lida com o SQL (texto e ID de cada
    // linha; com campoDescr, a companheira chave + "|DESCR" recebe
    // "ID=descrição"). Devolve uma cópia.
    TListaItens CarregaLista(const QString& chave, const QString& sql, const QString& campoTexto,
                             const QString& campoID, const QString& campoDescr = QString(),
                             const TParametrosLista& parametros = {});

    // --- Criação do banco, cópia de segurança local e restauração ---
    // Cria o arquivo do banco configurado, vazio, com a ferramenta isql.
    // retorno = a saída da ferramenta ("Banco criado sem retorno!" sem saída).
    // O banco local é criado com o nome ArquivoEmCriacao e renomeado quando
    // a ferramenta termina bem: ou ele existe inteiro, ou não existe.
    void CriarBanco(QString& retorno);
    // Cópia local verificada na pasta de backup configurada; levanta em
    // conexão de rede e em qualquer falha.
    bool BackupLocal();
    bool BackupExtraLocal(const QString& pasta);
    // Apaga os ".fbk" mais antigos (por nome) da pasta até sobrarem manter.
    // Apaga as cópias mais antigas até sobrarem `manter`. A ordem é a da
    // sequência própria das cópias (guardada na pasta delas), não a data do
    // nome, que vem do relógio do computador; as de fora da sequência (de
    // versões antigas, postas à mão) são as mais antigas, pelo nome. As de
    // `guardar` (a cópia recém-feita, a última cópia boa) nunca saem.
    void RotacionaBackups(const QString& pasta, int manter, QStringList& log, const QStringList& guardar = {});
    // Restaura o backup origem num arquivo novo destino com o gbak e julga a
    // saída; levanta na falha. retorno = a saída da ferramenta.
    void Restaura(const QString& origem, const QString& destino, QString& retorno);

    // Parâmetros lidos na criação (uso interno do construtor).
    struct TCriacao;

private:
    TQuorDB(const TCriacao& criacao, bool soLeitura);
    [[noreturn]] void Lanca(const QString& metodo, int linha, const QString& frase, const QString& erroBanco);
    [[noreturn]] void LancaSemErro(const QString& metodo, int linha, const QString& frase);
    // Abre Query (SQL e parâmetros já postos) com o tratamento de erro de OpenSQL.
    void AbreConsulta();
    void CriaVinculosTribInter();
};

// Desfaz a transação aberta do objeto; nunca lança (usado no tratamento de
// uma falha, quando a conexão pode já estar perdida). Com um escopo
// TTransacao aberto (Conexao.Emprestada) a transação não é desfeita aqui: ela
// é do escopo dono, e a falha chega a ele pela exceção ou pelo retorno. O
// pedido vai para o log; um passo do próprio dono que quer desfazer usa o
// escopo (TTransacao::Desfaz), que desfaz de fato e segue valendo.
void DesfazTransacao(TQuorDB& db) noexcept;
// Falha de um método que usa o banco: desfaz a transação do objeto e lança
// a exceção do método (LancaErroMetodo).
[[noreturn]] void DesfazELanca(TQuorDB& db, const QString& classe, const QString& metodo, int linha,
                               const QString& frase, const QString& erro);

// Transação de um escopo sobre uma conexão: Confirma() a confirma; sair do
// escopo sem confirmar (retorno antecipado) ou por uma exceção (mesmo depois
// de uma confirmação no meio) desfaz o que a conexão tem aberto. O destrutor
// nunca lança. Declarada dentro do try, desfaz antes de o catch rodar.
//     TQuorDB db;
//     TTransacao transacao(db);
//     ... gravações ...
//     transacao.Confirma();
// Com a conexão emprestada de quem chama (TTransacao::Emprestada), a
// transação é de quem emprestou: este escopo nunca a confirma nem a desfaz
// (Confirma só marca a parte dele como concluída, e Desfaz não faz nada). A
// falha do escopo chega a quem emprestou pela exceção ou pelo retorno, e ele
// desfaz a transação inteira (ou repete o trabalho inteiro); um conflito
// repetido por dentro do escopo volta só até um ponto de retorno (SAVEPOINT).
// Um escopo aberto numa conexão que já tem um escopo dono é emprestado, e
// enquanto o dono existe ninguém mais confirma ou desfaz a transação
// (Conexao.Commit, Rollback e ExecuteSQL com confirmação lançam;
// DesfazTransacao não desfaz e deixa a linha no log). Um passo do dono que
// confirma no meio chama Confirma do escopo. Confirma do dono lança quando a
// transação que o escopo começou terminou sem ele (mesmo que outra tenha
// sido aberta depois): o que foi feito nela não seria gravado.
class TTransacao {
public:
    explicit TTransacao(TQuorDB& db) noexcept : TTransacao(db, false) {}
    [[nodiscard]] static TTransacao Emprestada(TQuorDB& db) noexcept { return TTransacao(db, true); }
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    TQuorDB& db() const noexcept { return m_db; }
    // Confirma a transação (na emprestada, só marca o escopo como concluído).
    // Uma falha da confirmação lança e a saída do escopo desfaz.
    void Confirma();
    // Desfaz agora o que está aberto, sem lançar (antes de tentar de novo no
    // mesmo escopo); o escopo continua valendo. Na emprestada, nada.
    void Desfaz() noexcept;

private:
    TTransacao(TQuorDB& db, bool emprestada) noexcept;
    // O ponto de partida da conferência de Confirma: a transação aberta agora
    // (se houver) e a contagem das já abertas.
    void MarcaInicio() noexcept;
    TQuorDB& m_db;
    bool m_emprestada = false;
    bool m_confirmada = false;
    bool m_tinhaAberta = false;
    uint64_t m_transacoes = 0;
    uint64_t m_desfeitas = 0;
    int m_excecoes = std::uncaught_exceptions();
};

// Espera entre as tentativas de um trabalho que esbarrou numa linha presa por
// outra estação (as transações não esperam pela trava): pausas curtas,
// crescentes e sorteadas, até o limite de espera de trava. Conta o tempo e não
// as tentativas: numa máquina carregada a outra estação demora mais a soltar
// a linha, e o caixa não deve receber um erro só por isso.
//     TEsperaConflito espera;
//     for (;;) try { ...; Commit; break; } catch (const std::exception& e) {
//         if (!espera.TentaDeNovo(e)) throw;
//         Desfaz(db); espera.Pausa(); }
class TEsperaConflito {
public:
    TEsperaConflito();
    // A falha é de bloqueio e ainda há prazo.
    bool TentaDeNovo(const std::exception& e) const;
    bool NoPrazo() const;
    void Pausa();

private:
    QElapsedTimer m_relogio;
    int m_pausa = 5;
};

// Contador de numeração (linha CAMPO/VALOR da CONFIG) sem linha ou em
// branco: começa em `valor`, só quando falta; um contador que outra estação
// já criou nunca é sobrescrito. A linha nasce sempre com o ID `idFixo`
// (negativo, fora da faixa da identidade; use -modelo): duas estações criando
// juntas batem na chave primária e a segunda passa a usar a linha da primeira,
// de modo que nunca existem dois contadores vivos do mesmo campo. Roda numa
// conexão própria (com os parâmetros do db) e confirma na hora: a transação
// aberta do db não é confirmada nem desfeita, e a linha criada já vale nela.
void CriaContadorSeFalta(TQuorDB& db, const QString& campo, int idFixo, int valor);

// Nome provisório do banco local enquanto a ferramenta o cria (ao lado do
// definitivo, com o id deste processo: "DB.fdb.<id>.criando"); o que sobra
// com ele é de uma criação que não terminou, e a próxima criação apaga o de
// um processo que já não existe.
QString ArquivoEmCriacao(const QString& arquivoBanco);

// A criação do banco não terminou: Motivo() diz por quê, em palavras do
// usuário (a mensagem completa leva também o local e a saída da ferramenta).
// Nada ficou no lugar do banco.
class EBancoNaoCriado : public EQuor {
public:
    EBancoNaoCriado(const QString& mensagem, const QString& motivo) : EQuor(mensagem), m_motivo(motivo) {}
    const QString& Motivo() const noexcept { return m_motivo; }

private:
    QString m_motivo;
};

// Testes: troca a gravação no disco (fsync) que a criação do banco faz do
// arquivo e da pasta; nula volta à do sistema. Recebe o caminho e devolve
// se gravou.
using TSincronizacaoDisco = std::function<bool(const QString& caminho)>;
void DefineSincronizacaoCriacao(TSincronizacaoDisco sincroniza);

// Texto de localização de TQuorDB ("TQuorDB - metodo: Linha: n").
QString LocalQuorDB(const QString& metodo, int linha);


// ---------------------------------------------------------------------------
// Ferramentas do Firebird (gbak, gfix, isql) rodadas como processos filhos.
// Usuário e senha do banco vão no ambiente do filho (ISC_USER e
// ISC_PASSWORD), nunca na linha de comando nem em arquivo.

// A ferramenta roda com a entrada padrão fechada (uma pergunta dela, como a
// do gbak com o disco cheio, recebe fim de arquivo em vez de esperar para
// sempre) e com tempo limite: passado o limite ela é encerrada e conta como
// não executada. O que ela cria nasce legível só pelo dono (umask 077).
struct TResultadoFerramenta {
    bool Executou = false;      // iniciou e terminou com código 0
    bool TempoEsgotado = false; // encerrada por passar do tempo limite
    bool Interrompida = false;  // encerrada porque interromper ficou verdadeiro
    bool Derrubada = false;     // terminou por um sinal (morta), sem código de saída
    QString Saida;              // saída padrão e de erro, juntas
};
// interromper (opcional): quando fica verdadeiro, a ferramenta é encerrada
// na hora e conta como não executada. `entrada`, quando dada, vai para a
// entrada padrão da ferramenta (o script do isql, que assim nunca passa por
// um arquivo). `limiteMs` (> 0): o tempo limite desta chamada, no lugar do
// de todas as ferramentas.
TResultadoFerramenta ExecutaFerramentaFirebird(const QString& programa, const QStringList& argumentos,
                                               const TParametrosConexao& parametros,
                                               const std::atomic<bool>* interromper = nullptr,
                                               const QByteArray& entrada = QByteArray(), qint64 limiteMs = 0);

// Cópia de segurança inteira ou ausente: o gbak grava com um nome provisório
// (".<data>.<processo>.fbk-parcial") e a restauração de teste vai para uma
// pasta só do dono (".verificacao-<processo>"), as duas na pasta de backup;
// só a cópia verificada recebe o nome de backup ("<data>.fbk").
// Pede que o backup em andamento neste processo pare já (o programa está
// sendo encerrado pelo sistema): a ferramenta é encerrada, o que ela gravava
// é apagado, e nenhum backup começa depois disto.
void InterrompeBackup();
bool BackupInterrompido();
// Testes: volta a permitir backups neste processo.
void LiberaBackup();
// Apaga da pasta de backup as sobras de um backup cortado (queda de energia,
// kill -9): arquivos provisórios e pastas de verificação de processos que já
// não existem; e as cópias de verificação que versões antigas deixavam na
// pasta temporária do sistema. Cada remoção vai para log; devolve quantas.
int RemoveSobrasDeBackup(const QString& pastaBackup, QStringList& log);

// Pontos de troca para testes (vazios voltam ao comportamento normal).
// Espaço livre da pasta em bytes; levanta EQuor quando não consegue ler.
using TLeituraEspacoLivre = std::function<qint64(const QString& pasta)>;
void DefineLeituraEspacoLivre(TLeituraEspacoLivre leitura);
// Espera entre tentativas do backup (ms).
using TEsperaBackup = std::function<void(int ms)>;
void DefineEsperaBackup(TEsperaBackup espera);
// Relógio do backup (o nome da cópia, a data conferida com a da cópia mais nova).
using TRelogioBackup = std::function<QDateTime()>;
void DefineRelogioBackup(TRelogioBackup relogio);
// Tempo limite de cada ferramenta (ms; 0 ou negativo volta ao padrão de 2 horas).
void DefineLimiteFerramentas(int ms);
int LimiteFerramentasMs();
