#pragma once
// Conexão com o banco desta máquina (".\Config.ini", seção [DADOS]) e as
// conversões do tipo de conexão. É o que lê quem abre o banco.
#include "data/QuorTypes.h"

#include <QString>

class IConfigBanco {
public:
    virtual ~IConfigBanco() = default;

    // Linha "Senha Banco" como está no Config.ini: selada (AES-256-GCM) com a
    // chave desta instalação, que fica no arquivo "Banco.chave" da pasta do
    // programa (só o dono lê), nunca no Config.ini.
    virtual QString GetSenhaBanco() = 0;
    // A senha em claro (decifrada na leitura do arquivo); levanta EQuor com o
    // que fazer quando a linha não se decifra nesta instalação.
    virtual QString SenhaBanco() = 0;
    virtual QString GetIPServidorBanco() = 0;
    virtual int GetPortaBanco() = 0;
    virtual QString GetLocalBanco() = 0;
    virtual QString GetUsuarioBanco() = 0;
    virtual TTipoConexao GetTipoConexao() = 0;
    virtual QString TipoConexaoParaTexto(TTipoConexao tipo) = 0;
    virtual int TipoConexaoParaInteiro(TTipoConexao tipo) = 0;
    virtual TTipoConexao InteiroParaTipoConexao(int valor) = 0;
    virtual bool ConexaoEmRede(TTipoConexao tipo) = 0;
    // O tipo configurado é de rede?
    virtual bool ConexaoEmRede() = 0;
    // Tipo, servidor, arquivo do banco, usuário e porta; nunca grava "Senha Banco".
    virtual void SalvaConexao(TTipoConexao tipo, const QString& servidor, const QString& localBanco,
                              const QString& usuario, int porta) = 0;
};
