#pragma once
// Objeto de configuração (global Config): configurações desta máquina
// (".\Config.ini", seção [DADOS]) e configurações da empresa (tabela CONFIG).
//
// Todo getter responde da memória; todo setter muda a memória e grava o seu
// lugar na hora (a chave do Config.ini é gravada na mesma chamada).
// Ninguém mais lê ou grava o Config.ini: só por aqui.
#include "app/QuorTypes.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// Último filtro da lista de produtos, guardado por máquina.
struct TFiltroProduto {
    int Grupo = 0;
    int OrdenarPor = 1;
    int Ordem = 1;
    int Estoque = 0;
    bool operator==(const TFiltroProduto&) const = default;
};

// Tabelas da codificação reversível das senhas guardadas (Codifica e
// Decodifica do objeto de ferramentas): um multiplicador e uma soma para cada
// posição (1 a 32) do caractere. Cada byte codificado cabe em três dígitos
// hexadecimais (255 * multiplicador + soma < 4096). As tabelas padrão são as
// de sempre; a configuração "Chave Codificacao" pode trocá-las.
struct TChaveCodificacao {
    static constexpr int Posicoes = 32;
    std::array<int, Posicoes> Multiplicador{};
    std::array<int, Posicoes> Soma{};

    static TChaveCodificacao Padrao();
    // Texto "m1,...,m32,s1,...,s32" (64 inteiros decimais). Vazio, com outra
    // contagem ou com algum par fora da regra acima dá nullopt.
    static std::optional<TChaveCodificacao> DeTexto(const QString& texto);
    QString ParaTexto() const;
    bool operator==(const TChaveCodificacao&) const = default;
};

// Codificação em grupos de três dígitos hexadecimais (maiúsculos), um por
// byte UTF-8 do texto sem os caracteres abaixo de 33 das pontas. Textos com
// mais de 32 bytes voltam ao começo das tabelas. Implementadas com o objeto de
// ferramentas (QuorArquivos.cpp).
QString CodificaComChave(const QString& texto, const TChaveCodificacao& chave);
// Inversa; um grupo que não é hexadecimal, ou que não dá um byte, levanta EQuor.
QString DecodificaComChave(const QString& texto, const TChaveCodificacao& chave);

// Situações tributárias de IBS/CBS com redução (200 e 515).
bool CSTComReducao(uint16_t cst);

class IConfig {
public:
    virtual ~IConfig() = default;

    // --- Configurações desta máquina (".\Config.ini", seção [DADOS]) ---
    virtual QString GetSenhaBanco() = 0;           // cifrada; decifrar com Tools->Decodifica
    virtual QString GetIPServidorBanco() = 0;
    virtual int GetPortaBanco() = 0;
    virtual QString GetLocalBanco() = 0;
    virtual QString GetUsuarioBanco() = 0;
    virtual TTipoConexao GetTipoConexao() = 0;

    virtual QString GetLocalBackup() = 0;
    virtual void SetLocalBackup(const QString& valor) = 0;
    virtual bool GetBackupOnline() = 0;
    virtual void SetBackupOnline(bool valor) = 0;
    virtual bool GetAtualizarReports() = 0;
    virtual void SetAtualizarReports(bool valor) = 0;
    virtual int GetTerminal() = 0;
    virtual void SetTerminal(int valor) = 0;
    virtual int GetUltimoVendedor() = 0;
    virtual void SetUltimoVendedor(int valor) = 0;
    virtual QDateTime GetUltimaVerificacaoTabelas() = 0;
    virtual void SetUltimaVerificacaoTabelas(const QDateTime& valor) = 0;
    virtual QString GetHashSistema() = 0;
    virtual void SetHashSistema(const QString& valor) = 0;

    virtual QString GetTermicaImpressora() = 0;
    virtual void SetTermicaImpressora(const QString& valor) = 0;
    virtual int GetTermicaColunas() = 0;
    virtual void SetTermicaColunas(int valor) = 0;
    virtual bool GetTermicaCortaPapel() = 0;
    virtual void SetTermicaCortaPapel(bool valor) = 0;
    virtual bool GetTermicaCondensada() = 0;
    virtual void SetTermicaCondensada(bool valor) = 0;
    virtual int GetTermicaLinhasInicio() = 0;
    virtual void SetTermicaLinhasInicio(int valor) = 0;
    virtual int GetTermicaLinhasFim() = 0;
    virtual void SetTermicaLinhasFim(int valor) = 0;
    virtual bool GetTermicaAbrirGaveta() = 0;
    virtual void SetTermicaAbrirGaveta(bool valor) = 0;
    virtual bool GetTermicaSemAcento() = 0;
    virtual void SetTermicaSemAcento(bool valor) = 0;

    virtual int GetEtiquetaModelo() = 0;
    virtual void SetEtiquetaModelo(int valor) = 0;
    virtual QString GetEtiquetaImpressora() = 0;
    virtual void SetEtiquetaImpressora(const QString& valor) = 0;
    virtual QString GetEtiquetaPapel() = 0;
    virtual void SetEtiquetaPapel(const QString& valor) = 0;
    virtual int GetEtiquetaAjusteX() = 0;
    virtual void SetEtiquetaAjusteX(int valor) = 0;
    virtual int GetEtiquetaAjusteY() = 0;
    virtual void SetEtiquetaAjusteY(int valor) = 0;
    virtual bool GetEtiquetaAbaTopo() = 0;
    virtual void SetEtiquetaAbaTopo(bool valor) = 0;

    virtual TFiltroProduto GetFiltroProduto() = 0;
    virtual void SetFiltroProduto(const TFiltroProduto& valor) = 0;
    virtual bool FiltroProdutoMudou(const TFiltroProduto& valor) = 0;

    virtual int GetCaixaEmitirDocumento() = 0;
    virtual void SetCaixaEmitirDocumento(int valor) = 0;
    virtual QString GetUltimaPasta() = 0;
    virtual void SetUltimaPasta(const QString& valor) = 0;
    virtual QString GetUltimaPastaExportacao() = 0;
    virtual void SetUltimaPastaExportacao(const QString& valor) = 0;

    virtual QString GetNFCertificadoA1() = 0;
    virtual void SetNFCertificadoA1(const QString& valor) = 0;
    virtual QString GetNFLocalSchemas() = 0;
    virtual void SetNFLocalSchemas(const QString& valor) = 0;
    virtual QString GetNFLogoNFe() = 0;
    virtual void SetNFLogoNFe(const QString& valor) = 0;
    virtual QString GetNFLocalArquivos() = 0;
    virtual void SetNFLocalArquivos(const QString& valor) = 0;
    virtual QString GetNFLocalExportXML() = 0;
    virtual void SetNFLocalExportXML(const QString& valor) = 0;
    virtual QString GetNFLocalExportModelos() = 0;
    virtual void SetNFLocalExportModelos(const QString& valor) = 0;
    virtual QString GetNFSerialWindows() = 0;
    virtual void SetNFSerialWindows(const QString& valor) = 0;
    virtual QDateTime GetNFCertificadoVencimento() = 0;
    virtual void SetNFCertificadoVencimento(const QDateTime& valor) = 0;

    // Tabelas de Codifica/Decodifica ("Chave Codificacao"; sem a chave, ou
    // com um valor inválido, as tabelas padrão).
    virtual TChaveCodificacao GetChaveCodificacao() = 0;
    // Senha do suporte cifrada com Codifica ("Senha Suporte"); vazia quando
    // a máquina usa a senha padrão do programa.
    virtual QString GetSenhaSuporte() = 0;

    // --- Conexão com o banco ---
    virtual QString TipoConexaoParaTexto(TTipoConexao tipo) = 0;
    virtual int TipoConexaoParaInteiro(TTipoConexao tipo) = 0;
    virtual TTipoConexao InteiroParaTipoConexao(int valor) = 0;
    virtual bool ConexaoEmRede(TTipoConexao tipo) = 0;
    // O tipo configurado é de rede?
    virtual bool ConexaoEmRede() = 0;
    // Tipo, servidor, arquivo do banco, usuário e porta; nunca grava "Senha Banco".
    virtual void SalvaConexao(TTipoConexao tipo, const QString& servidor, const QString& localBanco,
                              const QString& usuario, int porta) = 0;

    // --- Usuário logado (só em memória) ---
    virtual QString GetUsuarioNome() = 0;
    virtual void SetUsuarioNome(const QString& valor) = 0;
    virtual int GetUsuarioID() = 0;
    virtual void SetUsuarioID(int valor) = 0;

    // --- Configurações da empresa (tabela CONFIG) ---
    // Vêm com a carga da tabela CONFIG (CarregaConfig e as gravações).
};

class TConfig final : public IConfig {
public:
    // Lê ".\Config.ini" e grava antes, com o padrão, as chaves da partida que
    // faltam. Um arquivo que não pode ser lido ou gravado levanta EQuor.
    TConfig();
    ~TConfig() override;

    QString GetSenhaBanco() override { return m_senhaBanco; }
    QString GetIPServidorBanco() override { return m_ipServidorBanco; }
    int GetPortaBanco() override { return m_portaBanco; }
    QString GetLocalBanco() override { return m_localBanco; }
    QString GetUsuarioBanco() override { return m_usuarioBanco; }
    TTipoConexao GetTipoConexao() override { return m_tipoConexao; }

    QString GetLocalBackup() override { return m_localBackup; }
    void SetLocalBackup(const QString& valor) override;
    bool GetBackupOnline() override { return m_backupOnline; }
    void SetBackupOnline(bool valor) override;
    bool GetAtualizarReports() override { return m_atualizarReports; }
    void SetAtualizarReports(bool valor) override;
    int GetTerminal() override { return m_terminal; }
    void SetTerminal(int valor) override;
    int GetUltimoVendedor() override { return m_ultimoVendedor; }
    void SetUltimoVendedor(int valor) override;
    QDateTime GetUltimaVerificacaoTabelas() override { return m_ultimaVerificacaoTabelas; }
    void SetUltimaVerificacaoTabelas(const QDateTime& valor) override;
    QString GetHashSistema() override { return m_hashSistema; }
    void SetHashSistema(const QString& valor) override;

    QString GetTermicaImpressora() override { return m_termicaImpressora; }
    void SetTermicaImpressora(const QString& valor) override;
    int GetTermicaColunas() override { return m_termicaColunas; }
    void SetTermicaColunas(int valor) override;
    bool GetTermicaCortaPapel() override { return m_termicaCortaPapel; }
    void SetTermicaCortaPapel(bool valor) override;
    bool GetTermicaCondensada() override { return m_termicaCondensada; }
    void SetTermicaCondensada(bool valor) override;
    int GetTermicaLinhasInicio() override { return m_termicaLinhasInicio; }
    void SetTermicaLinhasInicio(int valor) override;
    int GetTermicaLinhasFim() override { return m_termicaLinhasFim; }
    void SetTermicaLinhasFim(int valor) override;
    bool GetTermicaAbrirGaveta() override { return m_termicaAbrirGaveta; }
    void SetTermicaAbrirGaveta(bool valor) override;
    bool GetTermicaSemAcento() override { return m_termicaSemAcento; }
    void SetTermicaSemAcento(bool valor) override;

    int GetEtiquetaModelo() override { return m_etiquetaModelo; }
    void SetEtiquetaModelo(int valor) override;
    QString GetEtiquetaImpressora() override { return m_etiquetaImpressora; }
    void SetEtiquetaImpressora(const QString& valor) override;
    QString GetEtiquetaPapel() override { return m_etiquetaPapel; }
    void SetEtiquetaPapel(const QString& valor) override;
    int GetEtiquetaAjusteX() override { return m_etiquetaAjusteX; }
    void SetEtiquetaAjusteX(int valor) override;
    int GetEtiquetaAjusteY() override { return m_etiquetaAjusteY; }
    void SetEtiquetaAjusteY(int valor) override;
    bool GetEtiquetaAbaTopo() override { return m_etiquetaAbaTopo; }
    void SetEtiquetaAbaTopo(bool valor) override;

    TFiltroProduto GetFiltroProduto() override { return m_filtroProduto; }
    void SetFiltroProduto(const TFiltroProduto& valor) override;
    bool FiltroProdutoMudou(const TFiltroProduto& valor) override { return !(valor == m_filtroProduto); }

    int GetCaixaEmitirDocumento() override { return m_caixaEmitirDocumento; }
    void SetCaixaEmitirDocumento(int valor) override;
    QString GetUltimaPasta() override { return m_ultimaPasta; }
    void SetUltimaPasta(const QString& valor) override;
    QString GetUltimaPastaExportacao() override { return m_ultimaPastaExportacao; }
    void SetUltimaPastaExportacao(const QString& valor) override;

    QString GetNFCertificadoA1() override { return m_nfCertificadoA1; }
    void SetNFCertificadoA1(const QString& valor) override;
    QString GetNFLocalSchemas() override { return m_nfLocalSchemas; }
    void SetNFLocalSchemas(const QString& valor) override;
    QString GetNFLogoNFe() override { return m_nfLogoNFe; }
    void SetNFLogoNFe(const QString& valor) override;
    QString GetNFLocalArquivos() override { return m_nfLocalArquivos; }
    void SetNFLocalArquivos(const QString& valor) override;
    QString GetNFLocalExportXML() override { return m_nfLocalExportXML; }
    void SetNFLocalExportXML(const QString& valor) override;
    QString GetNFLocalExportModelos() override { return m_nfLocalExportModelos; }
    void SetNFLocalExportModelos(const QString& valor) override;
    QString GetNFSerialWindows() override { return m_nfSerialWindows; }
    void SetNFSerialWindows(const QString& valor) override;
    QDateTime GetNFCertificadoVencimento() override { return m_nfCertificadoVencimento; }
    void SetNFCertificadoVencimento(const QDateTime& valor) override;

    TChaveCodificacao GetChaveCodificacao() override { return m_chaveCodificacao; }
    QString GetSenhaSuporte() override { return m_senhaSuporte; }

    QString TipoConexaoParaTexto(TTipoConexao tipo) override;
    int TipoConexaoParaInteiro(TTipoConexao tipo) override;
    TTipoConexao InteiroParaTipoConexao(int valor) override;
    bool ConexaoEmRede(TTipoConexao tipo) override;
    bool ConexaoEmRede() override;
    void SalvaConexao(TTipoConexao tipo, const QString& servidor, const QString& localBanco,
                      const QString& usuario, int porta) override;

    QString GetUsuarioNome() override { return m_usuarioNome; }
    void SetUsuarioNome(const QString& valor) override { m_usuarioNome = valor; }
    int GetUsuarioID() override { return m_usuarioID; }
    void SetUsuarioID(int valor) override { m_usuarioID = valor; }

    // Caminho do arquivo de configurações desta máquina.
    static QString CaminhoArquivo();
    // Senha padrão do banco, em claro (a gravada no arquivo vai cifrada).
    static QString SenhaBancoPadrao();
    // Data a partir da contagem de dias desde 30/12/1899, e o inverso (truncado).
    static QDateTime DiasParaData(int dias);
    static int DataParaDias(const QDateTime& data);

private:
    void LeArquivo();
    // Grava as chaves (na ordem) no arquivo: abre, grava, fecha.
    void Grava(const QList<QPair<QString, QString>>& chaves);
    void GravaTexto(const QString& chave, const QString& valor);
    void GravaInteiro(const QString& chave, int valor);
    void GravaBooleano(const QString& chave, bool valor);

    QString m_senhaBanco;
    QString m_ipServidorBanco;
    int m_portaBanco = 0;
    QString m_localBanco;
    QString m_usuarioBanco;
    TTipoConexao m_tipoConexao = TTipoConexao::tcEmbarcado;
    QString m_localBackup;
    bool m_backupOnline = false;
    bool m_atualizarReports = false;
    int m_terminal = 0;
    int m_ultimoVendedor = 0;
    QDateTime m_ultimaVerificacaoTabelas;
    QString m_hashSistema;
    QString m_termicaImpressora;
    int m_termicaColunas = 0;
    bool m_termicaCortaPapel = false;
    bool m_termicaCondensada = false;
    int m_termicaLinhasInicio = 0;
    int m_termicaLinhasFim = 0;
    bool m_termicaAbrirGaveta = false;
    bool m_termicaSemAcento = false;
    int m_etiquetaModelo = 0;
    QString m_etiquetaImpressora;
    QString m_etiquetaPapel;
    int m_etiquetaAjusteX = 0;
    int m_etiquetaAjusteY = 0;
    bool m_etiquetaAbaTopo = false;
    TFiltroProduto m_filtroProduto{0, 0, 0, 0};
    int m_caixaEmitirDocumento = 0;
    QString m_ultimaPasta;
    QString m_ultimaPastaExportacao;
    QString m_nfCertificadoA1;
    QString m_nfLocalSchemas;
    QString m_nfLogoNFe;
    QString m_nfLocalArquivos;
    QString m_nfLocalExportXML;
    QString m_nfLocalExportModelos;
    QString m_nfSerialWindows;
    QDateTime m_nfCertificadoVencimento;
    TChaveCodificacao m_chaveCodificacao = TChaveCodificacao::Padrao();
    QString m_senhaSuporte;

    QString m_usuarioNome;
    int m_usuarioID = 0;
};
